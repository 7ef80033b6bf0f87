// Drag-to-map: a sensor icon dropped on a display icon is paired with it.
// The keyboard menu's "pair with" and the bus do the same through
// pairSensorWithDisplay.
#include <QToolTip>

#include "display/monitor_pairing.h"
#include "settings/settings_store.h"
#include "ui/cmydisplaybmp.h"
#include "ui/cmysensorbmp.h"
#include "ui/kvhomewindow.h"

namespace {

// Strict on all four sides: the first column and row of an icon touch its
// neighbour's last ones, so they belong to neither.
bool TakesDrop(const CMyDisplayBmp* display, const QPoint& point) {
    const QPoint origin = display->pos();
    const QSize size = display->size();
    return origin.x() < point.x() && point.x() < origin.x() + size.width() && origin.y() < point.y() &&
           point.y() < origin.y() + size.height();
}

QString PairingKey(const CMySensorBmp* sensor) {
    return QStringLiteral("sensorMap_") + sensor->GetIDString();
}

// Whether pairing `sensor` with `display` (none: unpaired) would change a
// pairing the administrator locked. The locked value is compared by the
// monitor it names, not as text: it may name the connector alone.
bool ChangesLockedPairing(const CMySensorBmp* sensor, const CMyDisplayBmp* display,
                          const QList<CMyDisplayBmp*>& displays) {
    const QString key = PairingKey(sensor);
    if (!IsSettingLocked(key))
        return false;
    const QString stored = ReadSetting(key, QString()).toString();
    if (!display)
        return !stored.isEmpty();
    QVector<DisplayMonitor> monitors;
    for (const CMyDisplayBmp* each : displays)
        monitors.append(each->GetDisplayItem()->monitor);
    const int index = PairedMonitorIndex(ParseStoredPairing(stored), monitors);
    return index < 0 || displays.at(index) != display;
}

}  // namespace

void KVHomeWindow::sensorDragOver(QPoint point, CMySensorBmp* sensor) {
    for (CMyDisplayBmp* display : qAsConst(displayBmpList))
        if (TakesDrop(display, point)) {
            showScreenLabel(display);
            return;
        }
    Q_UNUSED(sensor);
    hideScreenLabel();
}

PanelChange KVHomeWindow::linkDroppedSensor(CMySensorBmp* sensor, CMyDisplayBmp* target) {
    CMyDisplayBmp* previousDisplay = sensor->GetLinkedDisplay();
    CMySensorBmp* occupant = target->GetLinkedSensor();
    // Neither the dragged sensor nor the one it would displace may leave a
    // pairing the administrator fixed.
    if (ChangesLockedPairing(sensor, target, displayBmpList) ||
        (occupant && ChangesLockedPairing(occupant, previousDisplay, displayBmpList)))
        return PanelChange::Locked;
    bool written = true;
    // A locked pairing names this very monitor already (checked above),
    // perhaps by connector alone: it stays as the administrator wrote it.
    const auto store = [this, &written](const CMySensorBmp* paired, const CMyDisplayBmp* display) {
        if (IsSettingLocked(PairingKey(paired)))
            return;
        written &= bool(setSensorMappedDisplayNameUIDString(paired->GetIDString(),
                                                            display ? display->PairingText() : QString()));
    };

    // A reset lastDirection makes the next report turn the new display.
    sensor->lastDirection = 0;
    if (occupant) {
        occupant->lastDirection = 0;
        if (previousDisplay)
            previousDisplay->SetLinkedSensor(occupant);
        occupant->SetLinkedDisplay(previousDisplay);
        store(occupant, previousDisplay);
    } else if (previousDisplay) {
        previousDisplay->SetLinkedSensor(nullptr);
    }

    target->SetLinkedSensor(sensor);
    sensor->SetLinkedDisplay(target);
    store(sensor, target);
    return written ? PanelChange::Done : PanelChange::NotSaved;
}

bool KVHomeWindow::sensorDragDown(QPoint point, CMySensorBmp* sensor) {
    hideScreenLabel();
    bool taken = false;
    bool locked = false;
    {
        std::lock_guard<std::mutex> sensorLock(sensorListMutex);
        std::lock_guard<std::mutex> displayLock(displayListMutex);
        // An icon taken out of the panel during its drag (its port went) maps nothing.
        if (!sensorBmpList.contains(sensor))
            return false;

        for (CMyDisplayBmp* target : displayBmpList) {
            if (target == sensor->GetLinkedDisplay() || !TakesDrop(target, point))
                continue;
            if (linkDroppedSensor(sensor, target) == PanelChange::Locked) {
                locked = true;
                break;
            }
            taken = true;
        }
    }
    if (locked)
        QToolTip::showText(mapToGlobal(point), tr("此配对由管理员设置"), this);
    if (taken) {
        relayoutDisplayItems(true);
        turnOwedMonitorsSoon();
    }
    return taken;
}

PanelChange KVHomeWindow::pairSensorWithDisplay(CMySensorBmp* sensor, CMyDisplayBmp* display) {
    PanelChange change = PanelChange::Done;
    {
        std::lock_guard<std::mutex> sensorLock(sensorListMutex);
        std::lock_guard<std::mutex> displayLock(displayListMutex);
        if (!sensorBmpList.contains(sensor))
            return PanelChange::UnknownSensor;
        if (!displayBmpList.contains(display))
            return PanelChange::UnknownMonitor;
        if (sensor->GetLinkedDisplay() == display)
            return PanelChange::Done;
        change = linkDroppedSensor(sensor, display);
    }
    if (change == PanelChange::Locked)
        return change;
    relayoutDisplayItems(true);
    turnOwedMonitorsSoon();
    return change;
}
