// The home window as the desktop reaches it: brought forward by a second
// start or the tray, and read and changed by other programs (the session-bus
// interface and the command-line clients), always with the same effect as
// the panel's own controls.
#include <QSystemTrayIcon>

#include "serial/commclass.h"
#include "ui/cmydisplaybmp.h"
#include "ui/cmysensorbmp.h"
#include "ui/csensoritem.h"
#include "ui/kvhomewindow.h"
#include "ui/cutil.h"
#include "settings/settings_store.h"
#include "display/display_rotation.h"

QString DirectionWord(int direction) {
    switch (direction) {
    case 1: return QStringLiteral("down");
    case 2: return QStringLiteral("right");
    case 3: return QStringLiteral("left");
    case 4: return QStringLiteral("up");
    default: return QStringLiteral("none");
    }
}

void KVHomeWindow::showPanel() {
    // Minimised (no tray to hide in), hidden to the tray, or hidden at start.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

CMySensorBmp* KVHomeWindow::findSensorIcon(const QString& sensorId) const {
    for (CMySensorBmp* icon : sensorBmpList)
        if (icon->GetIDString() == sensorId)
            return icon;
    return nullptr;
}

QList<SensorStatus> KVHomeWindow::sensorStatuses() {
    QMap<long long, QString> ports;
    {
        std::lock_guard<std::mutex> lock(commPortMapMutex);
        for (auto it = commPortMap.cbegin(); it != commPortMap.cend(); ++it)
            if (it.value() && it.value()->IsRegistered())
                ports.insert(it.value()->GetDeviceId(), it.key());
    }
    QList<SensorStatus> statuses;
    std::lock_guard<std::mutex> lock(sensorListMutex);
    for (const CMySensorBmp* icon : qAsConst(sensorBmpList)) {
        const CSensorItem* item = icon->GetSensorItem();
        SensorStatus status;
        status.id = icon->GetIDString();
        status.port = ports.value(item->deviceId);
        if (const CMyDisplayBmp* display = icon->GetLinkedDisplay())
            status.monitor = display->GetDisplayUIDString();
        const int direction = icon->settledDirection;
        status.direction = DirectionWord(direction);
        if (direction >= 1 && direction <= 4)
            status.rotation = RotationWord(RotationFromCode(CUtil::AdjustOrienttationBySensorSettings(
                direction, item->pasteOnSideType, item->pasteOrientationType)));
        status.enabled = !item->disabled;
        statuses.append(status);
    }
    return statuses;
}

PanelChange KVHomeWindow::pairSensorWithMonitor(const QString& sensorId, const QString& monitor) {
    CMySensorBmp* sensor = findSensorIcon(sensorId);
    if (!sensor)
        return PanelChange::UnknownSensor;
    for (CMyDisplayBmp* display : qAsConst(displayBmpList))
        if (display->GetDisplayUIDString() == monitor)
            return pairSensorWithDisplay(sensor, display);
    return PanelChange::UnknownMonitor;
}

PanelChange KVHomeWindow::setSensorEnabled(const QString& sensorId, bool enabled) {
    CMySensorBmp* sensor = findSensorIcon(sensorId);
    if (!sensor)
        return PanelChange::UnknownSensor;
    const SettingsWriteResult result = sensor->SetEnabled(enabled);
    return result.locked() ? PanelChange::Locked : result ? PanelChange::Done : PanelChange::NotSaved;
}

PanelChange KVHomeWindow::setRotationLocked(bool locked) {
    const SettingsWriteResult written = WriteSettings({{QStringLiteral("disableAllSensor"), locked}});
    if (written.locked())
        return PanelChange::Locked;
    // Like the settings dialog: the switch acts at once, the file catches up.
    const bool changed = gDisableAllSensor.exchange(locked) != locked;
    if (changed)
        emit rotationLockChanged(locked);
    return written ? PanelChange::Done : PanelChange::NotSaved;
}
