// Drag-to-map: a sensor icon dropped on a display icon is paired with it.
#include <QToolTip>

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

// Whether storing `displayUid` as the sensor's pairing would change a
// pairing the administrator locked.
bool ChangesLockedPairing(const CMySensorBmp* sensor, const QString& displayUid) {
    const QString key = QStringLiteral("sensorMap_") + sensor->GetIDString();
    return IsSettingLocked(key) && ReadSetting(key, QString()).toString() != displayUid;
}

}  // namespace

bool KVHomeWindow::sensorDragDown(QPoint point, CMySensorBmp* sensor) {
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

            CMyDisplayBmp* previousDisplay = sensor->GetLinkedDisplay();
            CMySensorBmp* occupant = target->GetLinkedSensor();
            // Neither the dragged sensor nor the one it would displace may
            // leave a pairing the administrator fixed.
            if (ChangesLockedPairing(sensor, target->GetDisplayUIDString()) ||
                (occupant && ChangesLockedPairing(occupant, previousDisplay ? previousDisplay->GetDisplayUIDString()
                                                                             : QString()))) {
                locked = true;
                break;
            }

            // A reset lastDirection makes the next report turn the new display.
            sensor->lastDirection = 0;
            if (occupant) {
                occupant->lastDirection = 0;
                if (previousDisplay) {
                    previousDisplay->SetLinkedSensor(occupant);
                    occupant->SetLinkedDisplay(previousDisplay);
                    setSensorMappedDisplayNameUIDString(occupant->GetIDString(),
                                                        previousDisplay->GetDisplayUIDString());
                } else {
                    occupant->SetLinkedDisplay(nullptr);
                    setSensorMappedDisplayNameUIDString(occupant->GetIDString(), QString());
                }
            } else if (previousDisplay) {
                previousDisplay->SetLinkedSensor(nullptr);
            }

            target->SetLinkedSensor(sensor);
            sensor->SetLinkedDisplay(target);
            setSensorMappedDisplayNameUIDString(sensor->GetIDString(), target->GetDisplayUIDString());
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
