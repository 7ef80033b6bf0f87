// Drag-to-map: a sensor icon dropped on a display icon is paired with it.
// The keyboard menu's "pair with" and the bus do the same through
// pairSensorWithDisplay.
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

}  // namespace

bool KVHomeWindow::linkDroppedSensor(CMySensorBmp* sensor, CMyDisplayBmp* target) {
    CMyDisplayBmp* previousDisplay = sensor->GetLinkedDisplay();
    CMySensorBmp* occupant = target->GetLinkedSensor();
    bool written = true;

    // A reset lastDirection makes the next report turn the new display.
    sensor->lastDirection = 0;
    if (occupant) {
        occupant->lastDirection = 0;
        if (previousDisplay) {
            previousDisplay->SetLinkedSensor(occupant);
            occupant->SetLinkedDisplay(previousDisplay);
            written &= setSensorMappedDisplayNameUIDString(occupant->GetIDString(),
                                                           previousDisplay->GetDisplayUIDString());
        } else {
            occupant->SetLinkedDisplay(nullptr);
            written &= setSensorMappedDisplayNameUIDString(occupant->GetIDString(), QString());
        }
    } else if (previousDisplay) {
        previousDisplay->SetLinkedSensor(nullptr);
    }

    target->SetLinkedSensor(sensor);
    sensor->SetLinkedDisplay(target);
    written &= setSensorMappedDisplayNameUIDString(sensor->GetIDString(), target->GetDisplayUIDString());
    return written;
}

bool KVHomeWindow::sensorDragDown(QPoint point, CMySensorBmp* sensor) {
    bool taken = false;
    {
        std::lock_guard<std::mutex> sensorLock(sensorListMutex);
        std::lock_guard<std::mutex> displayLock(displayListMutex);
        // An icon taken out of the panel during its drag (its port went) maps nothing.
        if (!sensorBmpList.contains(sensor))
            return false;

        for (CMyDisplayBmp* target : displayBmpList) {
            if (target == sensor->GetLinkedDisplay() || !TakesDrop(target, point))
                continue;
            linkDroppedSensor(sensor, target);
            taken = true;
        }
    }
    if (taken) {
        relayoutDisplayItems(true);
        turnOwedMonitorsSoon();
    }
    return taken;
}

PanelChange KVHomeWindow::pairSensorWithDisplay(CMySensorBmp* sensor, CMyDisplayBmp* display) {
    bool written = true;
    {
        std::lock_guard<std::mutex> sensorLock(sensorListMutex);
        std::lock_guard<std::mutex> displayLock(displayListMutex);
        if (!sensorBmpList.contains(sensor))
            return PanelChange::UnknownSensor;
        if (!displayBmpList.contains(display))
            return PanelChange::UnknownMonitor;
        if (sensor->GetLinkedDisplay() == display)
            return PanelChange::Done;
        written = linkDroppedSensor(sensor, display);
    }
    relayoutDisplayItems(true);
    turnOwedMonitorsSoon();
    return written ? PanelChange::Done : PanelChange::NotSaved;
}
