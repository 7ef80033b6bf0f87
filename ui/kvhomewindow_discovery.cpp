// Sensor discovery: the periodic port scan, the hand-over of a registration
// from a receive thread to the GUI thread, and the creation of sensor icons.
#include <QFileInfo>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <tuple>
#include <vector>

#include "ports/port_events.h"
#include "serial/commclass.h"
#include "ui/cmydisplaybmp.h"
#include "ui/cmysensorbmp.h"
#include "ui/csensoritem.h"
#include "ui/kvhomewindow.h"
#include "util/cutil.h"

namespace {

// Sessions of vanished ports. Destroying a session joins its threads, and a
// receive thread may be waiting up to 30 s for xrandr; that wait must not
// hold up the GUI thread, so each session is destroyed on a thread of its
// own. The holder is a child of the scan timer, which the window's
// destructor deletes first, while everything a receive thread can still
// reach is alive: its destructor waits for the remaining ones.
class RetiredSessions : public QObject {
public:
    explicit RetiredSessions(QObject* parent) : QObject(parent) {
        setObjectName(QStringLiteral("kvRetiredSessions"));
    }
    ~RetiredSessions() override {
        for (Reaper& reaper : reapers)
            reaper.thread.join();
    }
    void Retire(CommClass* session) {
        JoinFinished();
        session->Close();
        auto done = std::make_shared<std::atomic<bool>>(false);
        reapers.push_back({std::thread([session, done] {
                               delete session;
                               done->store(true);
                           }),
                           done});
    }

private:
    struct Reaper {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void JoinFinished() {
        for (auto it = reapers.begin(); it != reapers.end();) {
            if (it->done->load()) {
                it->thread.join();
                it = reapers.erase(it);
            } else {
                ++it;
            }
        }
    }
    std::vector<Reaper> reapers;
};

}  // namespace

namespace {

// A session whose device refused to open (or to take the line settings): it
// has no threads and is opened again at every scan.
bool NeverOpened(const CommClass& session) {
    const SerialFailure::Step step = session.LastFailure().step;
    return step == SerialFailure::Step::Open || step == SerialFailure::Step::LineSetup;
}

// Why a session in the map should give way, if it should. A session whose
// device could not be opened stays: it is opened again at every scan.
std::optional<PortOutcome> EndOf(const CommClass& session, bool stillListed) {
    if (!stillListed)
        return PortOutcome::Vanished;
    // Only the session's own give-up stops it while it is in the map.
    if (session.IsStopped() && !session.IsRegistered())
        return PortOutcome::Silent;
    if (!session.IsReceiving() && !NeverOpened(session))
        return PortOutcome::ReceiveEnded;
    return std::nullopt;
}

}  // namespace

QStringList KVHomeWindow::candidatePorts(const QList<SerialPortEntry>& ports) const {
    QStringList candidates;
    for (const SerialPortEntry& port : ports) {
        if (IsSensorAdapter(port) && !candidates.contains(port.systemLocation))
            candidates.append(port.systemLocation);
    }
    for (const QString& path : watchedPorts.Present()) {
        // A watched link to an adapter the scan lists already is that adapter.
        const QString device = QFileInfo(path).canonicalFilePath();
        const bool known = std::any_of(candidates.cbegin(), candidates.cend(), [&](const QString& candidate) {
            return candidate == path || QFileInfo(candidate).canonicalFilePath() == device;
        });
        if (!known)
            candidates.append(path);
    }
    return candidates;
}

void KVHomeWindow::setWatchedPorts(const QStringList& paths) {
    watchedPorts.SetPaths(paths);
    // A watched path that appears or goes runs the scan at once.
    if (portEvents)
        portEvents->WatchPaths(paths);
}

void KVHomeWindow::notePortOutcome(const QString& port, PortOutcome outcome, int error) {
    // The one place every port outcome passes through, on the GUI thread.
    (void)error;  // kept by the session itself (LastFailure) for the port messages
    portRetryBook.Note(port.toStdString(), outcome, static_cast<int64_t>(CUtil::GetTickCount()));
    switch (outcome) {
    case PortOutcome::Silent:
        // Its session is gone, but the port stays silent until a new one hears an answer.
        retiredPortFailures.insert(port, SerialFailure{SerialFailure::Step::NoAnswer, 0});
        break;
    case PortOutcome::Registered:
    case PortOutcome::Vanished:
        retiredPortFailures.remove(port);
        break;
    default:
        break;
    }
}

void KVHomeWindow::comPortCheck() {
    // The helper is made here, on the GUI thread, before any session exists.
    QObject* retiredOwner = comPortCheckTimer ? static_cast<QObject*>(comPortCheckTimer) : this;
    auto* retired = retiredOwner->findChild<RetiredSessions*>(QStringLiteral("kvRetiredSessions"),
                                                              Qt::FindDirectChildrenOnly);
    if (!retired)
        retired = new RetiredSessions(retiredOwner);

    const QList<SerialPortEntry> ports = portListSource ? portListSource() : SystemSerialPorts();
    // While another user's session is the active one, no port is ours: every
    // session gives way as if its port had gone, and none is opened.
    const QStringList candidates = releasedForOtherSession ? QStringList() : candidatePorts(ports);
    // A port that went while it had no session (a silent one waiting for its
    // next try) is forgotten too: plugged in again, it starts afresh.
    for (const std::string& known : portRetryBook.Ports()) {
        const QString port = QString::fromStdString(known);
        if (!candidates.contains(port) && !commPortMap.contains(port))
            notePortOutcome(port, PortOutcome::Vanished, 0);
    }

    // Sessions that cannot do their work any more give way: their port went,
    // their device never answered, or their receive thread ended on an I/O
    // error. Their threads end on a reaper thread; the GUI thread never waits.
    // A port that refused to open is tried again on every scan, so that it
    // works, and its message goes, once the cause is gone.
    std::vector<long long> goneDevices;
    std::vector<std::tuple<QString, PortOutcome, int>> outcomes;
    {
        std::lock_guard<std::mutex> lock(commPortMapMutex);
        for (auto it = commPortMap.begin(); it != commPortMap.end();) {
            CommClass* session = it.value();
            const std::optional<PortOutcome> end = EndOf(*session, candidates.contains(it.key()));
            if (!end) {
                if (NeverOpened(*session)) {
                    const bool opened = session->Open(it.key().toStdString(), 9600) > 0;
                    outcomes.emplace_back(it.key(), opened ? PortOutcome::Opened : PortOutcome::OpenFailed,
                                          session->LastFailure().error);
                } else if (session->IsRegistered() && registeredSessions.insert(session).second) {
                    outcomes.emplace_back(it.key(), PortOutcome::Registered, 0);
                }
                ++it;
                continue;
            }
            outcomes.emplace_back(it.key(), *end, session->LastFailure().error);
            registeredSessions.erase(session);
            if (session->GetDeviceId() != 0)
                goneDevices.push_back(session->GetDeviceId());
            it = commPortMap.erase(it);
            retired->Retire(session);
        }
    }
    for (const auto& outcome : outcomes)
        notePortOutcome(std::get<0>(outcome), std::get<1>(outcome), std::get<2>(outcome));

    bool sensorsRemoved = false;
    {
        std::lock_guard<std::mutex> lock(sensorListMutex);
        for (long long deviceId : goneDevices) {
            for (auto it = sensorBmpList.begin(); it != sensorBmpList.end();) {
                if ((*it)->GetSensorItem()->deviceId == deviceId) {
                    retireSensorIcon(*it);
                    it = sensorBmpList.erase(it);
                    sensorsRemoved = true;
                } else {
                    ++it;
                }
            }
        }
    }

    const int64_t now = static_cast<int64_t>(CUtil::GetTickCount());
    for (const QString& port : candidates) {
        {
            std::lock_guard<std::mutex> lock(commPortMapMutex);
            if (commPortMap.contains(port))
                continue;
        }
        if (!portRetryBook.MayOpen(port.toStdString(), now))
            continue;
        auto* session = new CommClass(this);
        {
            std::lock_guard<std::mutex> lock(commPortMapMutex);
            commPortMap.insert(port, session);
        }
        const bool opened = session->Open(port.toStdString(), 9600) > 0;
        notePortOutcome(port, opened ? PortOutcome::Opened : PortOutcome::OpenFailed, session->LastFailure().error);
    }

    if (sensorsRemoved) {
        {
            std::lock_guard<std::mutex> lock(sensorListMutex);
            refreshDisplayAndSensorMaps();
        }
        relayoutDisplayItems(true);
    }
    updatePortMessages(ports);
}

void KVHomeWindow::retireSensorIcon(CMySensorBmp* icon) {
    // Unlinked at once, so no display keeps pointing at it; deleted once its
    // own context menu or configuration dialog (if one runs) has returned.
    if (CMyDisplayBmp* display = icon->GetLinkedDisplay()) {
        if (display->GetLinkedSensor() == icon)
            display->SetLinkedSensor(nullptr);
        icon->SetLinkedDisplay(nullptr);
    }
    icon->DeleteWhenIdle();
}

bool KVHomeWindow::sessionServes(long long deviceId) {
    std::lock_guard<std::mutex> lock(commPortMapMutex);
    for (const CommClass* session : qAsConst(commPortMap)) {
        if (session->IsRegistered() && session->IsReceiving() && session->GetDeviceId() == deviceId)
            return true;
    }
    return false;
}

void KVHomeWindow::reg_Device_Info_Call_Back(int reserved, unsigned int instanceNumber, long long deviceId,
                                             unsigned char, unsigned char modelCode,
                                             unsigned short functionBits) {
    RegDeviceParam param;
    param.instanceNumber = instanceNumber;
    param.reserved = reserved;
    param.deviceId = deviceId;
    param.modelCode = modelCode;
    param.functionBits = functionBits;
    // Queued into the GUI thread as a copy: nothing to free if the window
    // goes before the call is delivered.
    emit createSensorDeviceNotifySignal(param);
}

void KVHomeWindow::createSensorDeviceNotify(RegDeviceParam rdp) {
    // A report that crossed over after its session was retired (the port
    // vanished meanwhile) would leave an icon nothing removes any more.
    if (sessionServes(rdp.deviceId))
        createSensorDevice(&rdp);
}

void KVHomeWindow::createSensorDevice(RegDeviceParam* rdp) {
    std::lock_guard<std::mutex> lock(sensorListMutex);
    const QString id = SensorIdString(rdp->deviceId);

    CMySensorBmp* icon = nullptr;
    for (CMySensorBmp* candidate : sensorBmpList) {
        if (candidate->GetIDString() == id) {
            icon = candidate;
            break;
        }
    }
    const bool created = icon == nullptr;
    if (created) {
        icon = new CMySensorBmp(this, rdp);
        sensorBmpList.append(icon);
        icon->show();
        icon->raise();
        icon->update();
    }
    icon->instanceNumber = rdp->instanceNumber;
    icon->reserved = rdp->reserved;

    refreshDisplayAndSensorMaps();
    icon->update();
    refreshModuleFunctions(rdp->deviceId, rdp->reserved);
    if (created)
        relayoutDisplayItems(true);
}

void KVHomeWindow::refreshModuleFunctions(long long, int) {
    uint8_t largestModel = 0;
    uint16_t functions = 0;
    for (const CMySensorBmp* icon : sensorBmpList) {
        const CSensorItem* item = icon->GetSensorItem();
        largestModel = std::max(largestModel, item->modelCode);
        functions |= item->functionBits;
    }
    moduleFunctionBits = functions;
    gCurrentDeviceModelID = (largestModel >= 6 && largestModel <= 8) ? largestModel : 0;
    refreshDeviceName();
}

// Hook for a device-name display; this program shows none.
void KVHomeWindow::refreshDeviceName() {}
