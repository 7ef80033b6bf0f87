// Sensor-to-display pairing: rebuilt from the stored "sensorMap_" entries
// whenever the set of sensors or displays changes.
#include <QLabel>
#include <QSettings>

#include "ui/cmydisplaybmp.h"
#include "ui/cmysensorbmp.h"
#include "ui/kvhomewindow.h"
#include "util/cutil.h"
#include "util/settings_file.h"

namespace {

const int kConfigWriteError = 13;

QString MapKey(const QString& sensorId) { return QStringLiteral("sensorMap_") + sensorId; }

void Link(CMySensorBmp* sensor, CMyDisplayBmp* display) {
    display->SetLinkedSensor(sensor);
    sensor->SetLinkedDisplay(display);
}

}  // namespace

void KVHomeWindow::refreshDisplayAndSensorMaps() {
    for (CMyDisplayBmp* display : displayBmpList)
        display->SetLinkedSensor(nullptr);
    for (CMySensorBmp* sensor : sensorBmpList)
        sensor->SetLinkedDisplay(nullptr);

    QMap<QString, QString> saved;
    getSavedSensorDisplayListMap(saved);

    if (sensorBmpList.isEmpty()) {
        removeErrorMsg(kConfigWriteError);
        if (noSensorLabel)
            noSensorLabel->show();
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
            // The default becomes the stored pairing at once.
            if (!setSensorMappedDisplayNameUIDString(id, display->GetDisplayUIDString()))
                storeFailed = true;
            break;
        }
    }

    if (storeFailed)
        addErrorMsg(kConfigWriteError, QStringLiteral("配置文件无法写入错误!"));
    else
        removeErrorMsg(kConfigWriteError);

    if (noSensorLabel)
        noSensorLabel->hide();
}

QString KVHomeWindow::getSensorMappedDisplayNameUIDString(const QString& sensorId) {
    SettingsFile settings;
    return settings.value(MapKey(sensorId), QString()).toString();
}

bool KVHomeWindow::setSensorMappedDisplayNameUIDString(const QString& sensorId, const QString& displayUid) {
    SettingsFile settings;
    settings.setValue(MapKey(sensorId), displayUid);
    return true;
}

void KVHomeWindow::getSavedSensorDisplayListMap(QMap<QString, QString>&) {}

// Error-message hooks: this program shows no error list.
void KVHomeWindow::addErrorMsg(int, QString) {}

bool KVHomeWindow::removeErrorMsg(int) { return false; }

void KVHomeWindow::clearErrorMsg() {}
