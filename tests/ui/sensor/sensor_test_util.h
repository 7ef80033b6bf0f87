// A home window for the sensor tests: a fresh working directory (the
// settings file lives there), timers stopped so that nothing rebuilds the
// icons behind the test's back, and helpers to add display and sensor icons.
#pragma once

#include <QSettings>
#include <QTimer>
#include <memory>

#include "temp_work_dir.h"
#include "ui/cmydisplaybmp.h"
#include "ui/cmysensorbmp.h"
#include "ui/kvhomewindow.h"
#include "util/cutil.h"

namespace kvtest {

inline RegDeviceParam MakeParam(int64_t deviceId, uint8_t modelCode = 2, uint16_t functionBits = 0) {
    RegDeviceParam param;
    param.instanceNumber = 1;
    param.deviceId = deviceId;
    param.modelCode = modelCode;
    param.functionBits = functionBits;
    return param;
}

// One settings value from the file in the working directory.
inline QVariant IniValue(const QString& key) {
    return QSettings(SettingsFilePath(), QSettings::IniFormat).value(key);
}

inline void SetIniValue(const QString& key, const QVariant& value) {
    QSettings(SettingsFilePath(), QSettings::IniFormat).setValue(key, value);
}

class HomeWindowFixture {
public:
    HomeWindowFixture() : window(new KVHomeWindow) {
        pgHomeWindow = window.get();
        window->displayRefreshTimer->stop();
        window->comPortCheckTimer->stop();
        window->setSerialPortListSource([] { return QList<SerialPortEntry>(); });
    }
    ~HomeWindowFixture() {
        window.reset();
        pgHomeWindow = nullptr;
    }

    // A display icon named `uid`, appended to the window's list.
    CMyDisplayBmp* AddDisplay(const QString& uid) {
        auto* display = new CMyDisplayBmp(window.get(), window->displayBmpList.size());
        display->GetDisplayItem()->monitor.name = uid;
        display->GetDisplayItem()->displayName = uid;
        display->lower();
        display->show();
        window->displayBmpList.append(display);
        return display;
    }
    // A sensor icon appended to the list without pairing it.
    CMySensorBmp* AddSensor(int64_t deviceId) {
        const RegDeviceParam param = MakeParam(deviceId);
        auto* sensor = new CMySensorBmp(window.get(), &param);
        sensor->show();
        window->sensorBmpList.append(sensor);
        return sensor;
    }
    void Refresh() {
        {
            std::lock_guard<std::mutex> lock(window->sensorListMutex);
            window->refreshDisplayAndSensorMaps();
        }
        window->relayoutDisplayItems(true);
    }

    TempWorkDir workDir;  // before the window: the window may read settings at construction
    std::unique_ptr<KVHomeWindow> window;
};

}  // namespace kvtest
