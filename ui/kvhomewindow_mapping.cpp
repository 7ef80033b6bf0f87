// Sensor-to-display pairing: rebuilt from the stored "sensorMap_" entries
// whenever the set of sensors or displays changes.
#include <QHash>
#include <QLabel>

#include "display/x11_display_backend.h"
#include "ui/cmydisplaybmp.h"
#include "ui/cmysensorbmp.h"
#include "ui/error_messages.h"
#include "ui/kvhomewindow.h"
#include "util/cutil.h"
#include "settings/settings_store.h"

namespace {

QString MapKey(const QString& sensorId) { return QStringLiteral("sensorMap_") + sensorId; }

void Link(CMySensorBmp* sensor, CMyDisplayBmp* display) {
    display->SetLinkedSensor(sensor);
    sensor->SetLinkedDisplay(display);
}

}  // namespace

void KVHomeWindow::refreshDisplayAndSensorMaps() {
    // lastDirection is what the sensor's monitor was turned to: a sensor that
    // ends up with another monitor (or none) owes its new one a turn.
    QHash<const CMySensorBmp*, const CMyDisplayBmp*> before;
    for (const CMySensorBmp* sensor : qAsConst(sensorBmpList))
        before.insert(sensor, sensor->GetLinkedDisplay());
    relinkSensorsAndDisplays();
    for (CMySensorBmp* sensor : qAsConst(sensorBmpList))
        if (sensor->GetLinkedDisplay() != before.value(sensor))
            sensor->lastDirection = 0;
    turnOwedMonitorsSoon();
}

void KVHomeWindow::relinkSensorsAndDisplays() {
    for (CMyDisplayBmp* display : displayBmpList)
        display->SetLinkedSensor(nullptr);
    for (CMySensorBmp* sensor : sensorBmpList)
        sensor->SetLinkedDisplay(nullptr);

    QMap<QString, QString> saved;
    getSavedSensorDisplayListMap(saved);

    // The settings-file message (code 13) stays while any write still waits
    // for the file; the write observer clears it once the file took them all.
    if (sensorBmpList.isEmpty()) {
        addErrorMsg(kNoSensorFoundCode, ErrorMessageText(kNoSensorFoundCode));
        return;
    }

    bool storeFailed = false;
    for (CMySensorBmp* sensor : sensorBmpList) {
        const QString id = sensor->GetIDString();
        const QString stored = getSensorMappedDisplayNameUIDString(id);
        if (!stored.isEmpty()) {
            // Earlier sensors win: a stored display already taken stays with them.
            for (CMyDisplayBmp* display : displayBmpList) {
                if (display->GetDisplayUIDString() == stored) {
                    if (!display->GetLinkedSensor())
                        Link(sensor, display);
                    break;
                }
            }
            continue;
        }

        if (CUtil::IsInternetBarMode()) {
            const int position = CUtil::GetMonitorIndexForInternetBarMode();
            if (position >= 1 && position <= displayBmpList.size()) {
                CMyDisplayBmp* display = displayBmpList.at(position - 1);
                if (!display->GetLinkedSensor())
                    Link(sensor, display);
            }
            continue;
        }

        for (CMyDisplayBmp* display : displayBmpList) {
            if (display->GetLinkedSensor())
                continue;
            Link(sensor, display);
            // The default becomes the stored pairing at once. A pairing the
            // administrator locked without a value stays this default.
            const SettingsWriteResult stored = setSensorMappedDisplayNameUIDString(id, display->GetDisplayUIDString());
            if (!stored && !stored.locked())
                storeFailed = true;
            break;
        }
    }

    if (storeFailed)
        addErrorMsg(kConfigWriteErrorCode, ErrorMessageText(kConfigWriteErrorCode));

    removeErrorMsg(kNoSensorFoundCode);
}

QString KVHomeWindow::getSensorMappedDisplayNameUIDString(const QString& sensorId) {
    return ReadSetting(MapKey(sensorId), QString()).toString();
}

SettingsWriteResult KVHomeWindow::setSensorMappedDisplayNameUIDString(const QString& sensorId, const QString& displayUid) {
    // Xwayland's stand-ins for a compositor's outputs cannot be turned, and
    // their numbers say nothing about which monitor is which: the link holds
    // in memory only, and the stored pairing stays as it was.
    if (X11DisplayBackend::IsXwaylandOutput(displayUid))
        return SettingsWriteResult();
    return WriteSettings({{MapKey(sensorId), displayUid}});
}

void KVHomeWindow::getSavedSensorDisplayListMap(QMap<QString, QString>&) {}

