// Sensor discovery: the periodic port scan, the hand-over of a registration
// from a receive thread to the GUI thread, and the creation of sensor icons.
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

#include "serial/commclass.h"
#include "ui/cmysensorbmp.h"
#include "ui/csensoritem.h"
#include "ui/kvhomewindow.h"

namespace {

// Registrations in flight between a receive thread and the slot. A queued
// call whose receiver is destroyed is dropped by Qt without freeing its
// pointer argument, so whatever the slot did not take is freed here: by the
// window's reaper child after the window's destructor has ended every
// session, or at the latest at process exit.
class PendingRegistrations {
public:
    ~PendingRegistrations() {
        for (auto& entry : params)
            delete entry.first;
    }
    void Add(RegDeviceParam* param, const KVHomeWindow* owner) {
        std::lock_guard<std::mutex> lock(mutex);
        params.emplace(param, owner);
    }
    // The slot took the parameter over.
    void Take(RegDeviceParam* param) {
        std::lock_guard<std::mutex> lock(mutex);
        params.erase(param);
    }
    void FreeAllOf(const KVHomeWindow* owner) {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto it = params.begin(); it != params.end();) {
            if (it->second == owner) {
                delete it->first;
                it = params.erase(it);
            } else {
                ++it;
            }
        }
    }

private:
    std::mutex mutex;
    std::unordered_map<RegDeviceParam*, const KVHomeWindow*> params;
};

PendingRegistrations& Pending() {
    static PendingRegistrations pending;
    return pending;
}

// Child of the window: destroyed after the window's destructor body, which
// has closed and deleted every session, so no registration can follow.
class PendingReaper : public QObject {
public:
    explicit PendingReaper(KVHomeWindow* owner) : QObject(owner), owner(owner) {
        setObjectName(QStringLiteral("kvPendingRegistrationReaper"));
    }
    ~PendingReaper() override { Pending().FreeAllOf(owner); }

private:
    const KVHomeWindow* owner;
};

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

bool IsSensorAdapter(const SerialPortEntry& port) {
    if (!port.systemLocation.toLower().startsWith(QStringLiteral("/dev/ttyusb")))
        return false;
    const QString maker = port.manufacturer.toLower();
    return maker.contains(QStringLiteral("1a86")) || maker.contains(QStringLiteral("prolific"));
}

void KVHomeWindow::comPortCheck() {
    // Helpers are made here, on the GUI thread, before any session exists.
    if (!findChild<PendingReaper*>(QStringLiteral("kvPendingRegistrationReaper"), Qt::FindDirectChildrenOnly))
        new PendingReaper(this);
    QObject* retiredOwner = comPortCheckTimer ? static_cast<QObject*>(comPortCheckTimer) : this;
    auto* retired = retiredOwner->findChild<RetiredSessions*>(QStringLiteral("kvRetiredSessions"),
                                                              Qt::FindDirectChildrenOnly);
    if (!retired)
        retired = new RetiredSessions(retiredOwner);

    const QList<SerialPortEntry> ports = portListSource ? portListSource() : SystemSerialPorts();

    std::vector<long long> goneDevices;
    {
        std::lock_guard<std::mutex> lock(commPortMapMutex);
        QList<CommClass*> vanished;
        for (auto it = commPortMap.cbegin(); it != commPortMap.cend(); ++it) {
            const bool listed = std::any_of(ports.cbegin(), ports.cend(), [&](const SerialPortEntry& port) {
                return port.systemLocation == it.key();
            });
            if (!listed)
                vanished.append(it.value());
        }
        for (CommClass* session : vanished) {
            // Every entry under the session's port name goes; so does any
            // other entry for it, so that the map never keeps a dead session.
            const QString portName = QString::fromStdString(session->GetPortName());
            for (auto it = commPortMap.begin(); it != commPortMap.end();) {
                if (it.key() == portName || it.value() == session)
                    it = commPortMap.erase(it);
                else
                    ++it;
            }
            goneDevices.push_back(session->GetDeviceId());
            retired->Retire(session);
        }
    }

    bool sensorsRemoved = false;
    {
        std::lock_guard<std::mutex> lock(sensorListMutex);
        for (long long deviceId : goneDevices) {
            for (auto it = sensorBmpList.begin(); it != sensorBmpList.end();) {
                if ((*it)->GetSensorItem()->deviceId == deviceId) {
                    delete *it;
                    it = sensorBmpList.erase(it);
                    sensorsRemoved = true;
                } else {
                    ++it;
                }
            }
        }
    }

    for (const SerialPortEntry& port : ports) {
        if (!IsSensorAdapter(port))
            continue;
        std::lock_guard<std::mutex> lock(commPortMapMutex);
        if (CommClass* known = commPortMap.value(port.systemLocation)) {
            // A port that refused to open is tried again on every scan, so
            // that it works, and its message goes, once the cause is gone.
            if (known->LastFailure().step == SerialFailure::Step::Open ||
                known->LastFailure().step == SerialFailure::Step::LineSetup)
                known->Open(port.systemLocation.toStdString(), 9600);
            continue;
        }
        auto* session = new CommClass(this);
        commPortMap.insert(port.systemLocation, session);
        session->Open(port.systemLocation.toStdString(), 9600);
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

void KVHomeWindow::reg_Device_Info_Call_Back(int reserved, unsigned int instanceNumber, long long deviceId,
                                             unsigned char, unsigned char modelCode,
                                             unsigned short functionBits) {
    auto* param = new RegDeviceParam;
    param->instanceNumber = instanceNumber;
    param->reserved = reserved;
    param->deviceId = deviceId;
    param->modelCode = modelCode;
    param->functionBits = functionBits;
    Pending().Add(param, this);
    emit createSensorDeviceNotifySignal(param);
}

void KVHomeWindow::createSensorDeviceNotify(RegDeviceParam* rdp) {
    Pending().Take(rdp);
    createSensorDevice(rdp);
    delete rdp;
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
