// A simulated sensor turns a monitor that really rotates (Xephyr) left,
// inverted, right and back; after each turn the listed device carries the
// matrix that `xinput map-to-output` gives for the turned monitor.
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "e2e_util.h"
#include "test_env.h"
#include "xrandr_tool.h"
#include "input/touch_mapping.h"
#include "touch_fixture.h"

namespace {

using namespace kvtest;

constexpr uint64_t kSensorId = 0x07060504030201;

TEST(TouchRotationE2eTest, ListedDeviceFollowsEveryTurnTheSensorMakes) {
    if (access("/dev", W_OK) != 0)
        GTEST_SKIP() << "needs a writable /dev to make /dev/ttyUSB… links to the simulated sensors (run as root)";
    QString why;
    std::unique_ptr<XServer> nested = XServer::StartXephyr(CurrentXServer()->display(), &why);
    if (!nested)
        GTEST_SKIP() << "Xephyr unavailable: " << why.toStdString();
    const QString display = nested->display();
    RecordingXrandr::Options pass;
    pass.passToDisplay = display;
    RecordingXrandr xrandr(pass);
    std::unique_ptr<E2eWindow> w;
    {
        // The window, its monitors and its input devices are the nested server's.
        ScopedEnv env("DISPLAY", display.toUtf8());
        w = std::make_unique<E2eWindow>(xrandr.Dir(), [] { SetTouchList("default", kXtestPointer); });
    }
    SensorPort sensor(kSensorId);
    CMySensorBmp* icon = w->Plug(sensor);
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(icon->GetLinkedDisplay(), nullptr);
    EXPECT_DEVICE_ON_OUTPUT(display, kXtestPointer, "Xephyr virtual mouse", "default");

    // Back-mounted, base orientation: directions 2, 1, 3, 4.
    const std::pair<uint8_t, const char*> turns[] = {{2, "left"}, {1, "inverted"}, {3, "right"}, {4, "normal"}};
    for (const auto& [direction, word] : turns) {
        SCOPED_TRACE(word);
        sensor.Turn(direction);
        ASSERT_EVENTUALLY_EQ_WITHIN(NestedRotation(display), QString(word), 20000);
        EXPECT_DEVICE_ON_OUTPUT(display, kXtestPointer, "Xephyr virtual mouse", "default");
    }
}

// Reflections come from the user, not the sensor; the matrix still matches.
TEST(TouchRotationE2eTest, ReflectedMonitorsMatchTheOracleToo) {
    QString why;
    std::unique_ptr<XServer> nested = XServer::StartXephyr(CurrentXServer()->display(), &why);
    if (!nested)
        GTEST_SKIP() << "Xephyr unavailable: " << why.toStdString();
    const QString display = nested->display();
    TempWorkDir dir;
    SetTouchList("default", kXtestPointer);
    ScopedEnv env("DISPLAY", display.toUtf8());
    QString inputWhy;
    CTouchMapping mapping(CreateTouchInput(&inputWhy), inputWhy);
    ASSERT_TRUE(mapping.IsActive()) << inputWhy.toStdString();
    const QStringList settings[] = {{"--reflect", "x"}, {"--reflect", "y", "--rotate", "left"},
                                    {"--reflect", "xy", "--rotate", "right"}, {"--reflect", "x", "--rotate", "inverted"}};
    for (const QStringList& args : settings) {
        SCOPED_TRACE(args.join(' ').toStdString());
        ASSERT_EQ(RunXrandr(display, QStringList{"--output", "default"} + args), 0);
        EXPECT_DEVICE_ON_OUTPUT(display, kXtestPointer, "Xephyr virtual mouse", "default");
    }
}

}  // namespace
