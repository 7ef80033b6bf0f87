// Shared by the X11 touch suites: the server's touch and pen devices back at
// the whole screen and one monitor on before each test.
#pragma once

#include <QSettings>
#include <gtest/gtest.h>

#include "input/touch_input.h"
#include "temp_work_dir.h"
#include "test_env.h"
#include "util/cutil.h"
#include "wait_until.h"
#include "xinput_oracle.h"
#include "xrandr_tool.h"

namespace kvtest {

constexpr const char* kXtestPointer = "Virtual core XTEST pointer";
constexpr const char* kTouchscreen = "Test Touchscreen";
constexpr const char* kPen = "Test Pen";
constexpr const char* kHotplugged = "Hotplug XTEST pointer";  // of the master "Hotplug"

inline void SetTouchList(const QString& monitor, const QString& devices) {
    QSettings(SettingsFilePath(), QSettings::IniFormat).setValue("touchDevices_" + monitor, devices);
}
inline QString TouchList(const QString& monitor) {
    return QSettings(SettingsFilePath(), QSettings::IniFormat).value("touchDevices_" + monitor).toString();
}

inline bool HaveTouchDevices() {
    QString why;
    std::unique_ptr<TouchInput> input = CreateTouchInput(&why);
    if (!input)
        return false;
    int found = 0;
    for (const TouchDeviceInfo& device : input->Devices())
        found += device.name == kTouchscreen || device.name == kPen;
    return found == 2;
}

// Plugs or unplugs the XTEST pointer of an extra master device: a real
// device that appears and disappears with XInput hierarchy events.
inline void PlugHotplugged(bool plug) {
    const QString display = CurrentXServer()->display();
    if (plug)
        RunXinput(display, {"create-master", "Hotplug"});
    else
        RunXinput(display, {"remove-master", "Hotplug pointer"});
}

class TouchX11Test : public testing::Test {
protected:
    void SetUp() override {
        KVTEST_REQUIRE_XORG();
        if (!HaveTouchDevices())
            GTEST_SKIP() << "the Xorg inputtest driver gave no touchscreen and pen";
        DisableOutput(Display(), "DUMMY2");
        DisableOutput(Display(), "DUMMY1");
        PlugHotplugged(false);
        for (const char* device : {kXtestPointer, kTouchscreen, kPen})
            ASSERT_TRUE(XinputSetIdentity(Display(), device));
    }
    static QString Display() { return CurrentXServer()->display(); }
    static void TwoMonitors() { ASSERT_TRUE(EnableDummyOutput(Display(), 1, 0)); }

    TempWorkDir workDir;
};

}  // namespace kvtest
