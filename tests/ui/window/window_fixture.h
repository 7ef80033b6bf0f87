// A home window in a private working directory (its settings file lives
// there), with both polling timers stopped and monitor change events cut
// off, so that only the test changes the icon lists.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QTimer>
#include <memory>

#include "serial/reg_device_param.h"
#include "temp_work_dir.h"
#include "ui/cmydisplaybmp.h"
#include "ui/cmysensorbmp.h"
#include "ports/port_events.h"
#include "ui/kvhomewindow.h"

class HomeWindowTest : public testing::Test {
protected:
    void TearDown() override
    {
        window.reset();
        pgHomeWindow = nullptr;
    }

    // Built on first use, so a test can write the settings file first.
    KVHomeWindow& Window()
    {
        if (!window) {
            window = std::make_unique<KVHomeWindow>();
            window->comPortCheckTimer->stop();
            window->displayRefreshTimer->stop();
            // Nor may RandR events (outputs other tests switch) rebuild the icons.
            QObject::disconnect(window->displayChangeTimer, nullptr, window.get(), nullptr);
            // No scan of this machine's ports behind the test's back either.
            delete window->portEvents;
            window->portEvents = nullptr;
            pgHomeWindow = window.get();
        }
        return *window;
    }

    void WriteSettings(const QByteArray& ini)
    {
        QFile file(workDir.filePath(QStringLiteral("kvZelmoConfig.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ini);
    }

    CMyDisplayBmp* AddDisplay(const QString& uid)
    {
        KVHomeWindow& w = Window();
        auto* display = new CMyDisplayBmp(&w, w.displayBmpList.size());
        display->GetDisplayItem()->monitor.name = uid;
        display->GetDisplayItem()->displayName = uid;
        display->lower();
        display->show();
        w.displayBmpList.append(display);
        return display;
    }

    CMySensorBmp* AddSensor(int64_t deviceId)
    {
        KVHomeWindow& w = Window();
        RegDeviceParam param;
        param.instanceNumber = static_cast<uint32_t>(w.sensorBmpList.size() + 1);
        param.deviceId = deviceId;
        param.modelCode = 7;
        auto* sensor = new CMySensorBmp(&w, &param);
        w.sensorBmpList.append(sensor);
        return sensor;
    }

    static void Link(CMySensorBmp* sensor, CMyDisplayBmp* display)
    {
        sensor->SetLinkedDisplay(display);
        display->SetLinkedSensor(sensor);
    }

    kvtest::TempWorkDir workDir;
    std::unique_ptr<KVHomeWindow> window;
};
