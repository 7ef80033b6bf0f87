// The built program started as a user starts it, with nothing set for Qt:
// it keeps Qt's xcb plugin from loading a GL driver for its panel, and the
// xrandr it runs for a turn gets the session's environment, not the
// settings the program made for Qt.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

#include "e2e_util.h"
#include "wait_until.h"

namespace {

using kvtest::WaitUntil;

// The driver behind glvnd's dispatch libraries (which Qt's GUI library links anyway).
QStringList GlDriversMapped(qint64 pid) {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(maps unreadable)")};
    static const QRegularExpression driver(QStringLiteral("libGLX_mesa|libEGL_mesa|_dri\\.so|libglapi|libgallium"));
    QStringList found;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QString path = QString::fromLocal8Bit(line).section(QLatin1Char(' '), -1);
        if (driver.match(path).hasMatch() && !found.contains(path))
            found << path;
    }
    return found;
}

bool PanelShown(qint64 pid) {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {"search", "--all", "--onlyvisible", "--pid", QString::number(pid),
                                              "--name", "^Falkrin"});
    return xdotool.waitForFinished(5000) && !xdotool.readAllStandardOutput().trimmed().isEmpty();
}

TEST(ProgramEnvironment, PanelLoadsNoGlDriverAndXrandrGetsTheSessionEnvironment) {
    // An xrandr that writes down the environment it was given.
    QTemporaryDir tools, tmp, config, work, links;
    const QString envLog = tools.filePath("env.log");
    QFile script(tools.filePath("xrandr"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(("#!/bin/sh\nenv > '" + envLog + ".part' && mv '" + envLog + ".part' '" + envLog + "'\n").toUtf8());
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    SensorIdentity identity;
    identity.deviceId = 0x07060504030201;
    SimulatedSensor sensor(identity);
    const QString port = links.filePath("zelmo");
    ASSERT_TRUE(QFile::link(QString::fromStdString(sensor.SlavePath()), port));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", tools.path() + ":" + env.value("PATH"));
    env.insert("TMPDIR", tmp.path());
    env.insert("XDG_CONFIG_HOME", config.path());
    env.remove("QT_QPA_PLATFORM");
    env.remove("QT_XCB_GL_INTEGRATION");
    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(work.path());
    program.start(QStringLiteral(KVZELMO_BINARY), {"--port", port});
    ASSERT_TRUE(program.waitForStarted(5000));
    const qint64 pid = program.processId();

    ASSERT_TRUE(WaitUntil([&] { return program.state() != QProcess::Running || PanelShown(pid); }, 15000));
    ASSERT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().toStdString();
    EXPECT_EQ(GlDriversMapped(pid), QStringList()) << "the panel brought in a GL driver";

    ASSERT_TRUE(sensor.WaitForReplies(1, std::chrono::seconds(15))) << "the sensor was never asked";
    // Reports until one turns the monitor: the first ones may come before
    // the registration reaches the panel and pairs the sensor.
    int16_t x = 0, y = 0, z = 0;
    ASSERT_TRUE(DirectionToTriple(2, &x, &y, &z));
    for (int i = 0; i < 40 && !QFile::exists(envLog); ++i) {
        ASSERT_TRUE(sensor.SendOrientation(x, y, z));
        WaitUntil([&] { return QFile::exists(envLog); }, 400);
    }
    ASSERT_TRUE(QFile::exists(envLog)) << "no xrandr ran";
    QFile log(envLog);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString seen = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(seen.contains("XDG_CONFIG_HOME=" + config.path())) << seen.toStdString();
    EXPECT_FALSE(seen.contains("QT_XCB_GL_INTEGRATION")) << "the panel's own Qt setting reached xrandr";

    ::kill(static_cast<pid_t>(pid), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(5000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
}

}  // namespace
