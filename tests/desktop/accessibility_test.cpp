// The panel through the accessibility bus, read and driven by a real AT-SPI
// client (atspi_panel.py, pyatspi) as a screen reader would: names for every
// control, and a sensor paired with the second monitor by keys alone.
#include <QProcess>
#include <gtest/gtest.h>

#include "desktop_fixture.h"
#include "test_env.h"
#include "wait_until.h"
#include "xrandr_tool.h"

namespace {

using kvtest::KvZelmoSession;
using kvtest::PtySensor;
using kvtest::Ran;

TEST(Accessibility, ScreenReaderFindsEveryControlAndPairsBySensorWithKeysOnly)
{
    KVTEST_REQUIRE_XORG();
    const QString display = qEnvironmentVariable("DISPLAY");
    ASSERT_TRUE(kvtest::EnableDummyOutput(display, 1, 0));
    kvtest::PrivateSessionBus bus;
    ASSERT_TRUE(bus.Running());
    KvZelmoSession session(bus.Address());

    // The accessibility bus, found through the session bus as on a desktop.
    QProcess launcher;
    launcher.setProcessEnvironment(session.Environment());
    launcher.start("/usr/libexec/at-spi-bus-launcher", {"--launch-immediately"});
    ASSERT_TRUE(launcher.waitForStarted(5000));
    ASSERT_TRUE(kvtest::WaitUntil([&] {
        return session.Gdbus({"call", "--session", "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus",
                              "--method", "org.a11y.Bus.GetAddress"}).code == 0;
    }, 10000));

    PtySensor sensor(0x41424344454647ULL);
    QProcessEnvironment env = session.Environment();
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    QProcess* program = session.Start({"--port", sensor.Path()});
    qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
    ASSERT_TRUE(kvtest::WaitUntil([&] { return session.Setting("sensorMap_" + sensor.Id()) == "DUMMY0"; }, 20000))
        << program->readAllStandardError().toStdString();

    const Ran client = kvtest::RunTool("/usr/bin/python3", {KVZELMO_ATSPI_CLIENT, sensor.Id(), "DUMMY1", "1", QString::number(program->processId())}, env, 90000);
    EXPECT_EQ(client.code, 0) << client.out.toStdString() << client.err.toStdString();
    EXPECT_EQ(session.Setting("sensorMap_" + sensor.Id()), "DUMMY1") << client.out.toStdString();

    session.StopAll();
    launcher.terminate();
    if (!launcher.waitForFinished(3000)) {
        launcher.kill();
        launcher.waitForFinished(3000);
    }
    ASSERT_TRUE(kvtest::DisableOutput(display, "DUMMY1"));
}

}  // namespace
