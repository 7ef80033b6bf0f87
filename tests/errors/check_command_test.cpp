// `kvzelmo --check` as a user runs it: one line per check, each starting
// ok, warn or fail; exit 0 when monitors can be turned, 1 otherwise; no
// window and no single-instance marker, so it runs beside kvZelmo.
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

#include "wait_until.h"
#include "xserver.h"

namespace {

// The outcome of one --check run: exitCode stays -1 when the run timed out or ended by a signal,
// and after a timeout lines and errors stay empty too.
struct CheckRun {
    int exitCode = -1;
    QStringList lines;
    QString errors;
};

// Runs the built program with --check in the given environment and directory and waits up to 30 s;
// on a timeout it kills the process and returns the default run, so the verdict checks fail
// instead of the test hanging.
CheckRun RunCheck(const QProcessEnvironment& env, const QString& workDir) {
    QProcess check;
    check.setProcessEnvironment(env);
    check.setWorkingDirectory(workDir);
    check.start(KVZELMO_BINARY, {"--check"});
    CheckRun run;
    if (!check.waitForFinished(30000)) {
        check.kill();
        check.waitForFinished();
        return run;
    }
    // A crash gives -1, which never equals the expected 0 or 1.
    run.exitCode = check.exitStatus() == QProcess::NormalExit ? check.exitCode() : -1;
    // SkipEmptyParts drops the piece after the trailing newline, which would otherwise fail the
    // verdict pattern.
    run.lines = QString::fromUtf8(check.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    run.errors = QString::fromLocal8Bit(check.readAllStandardError());
    return run;
}

// The first line that starts with `verdict` and contains `words`; empty if none.
QString LineWith(const CheckRun& run, const QString& verdict, const QString& words) {
    // The first match wins; with empty `words` any line starting with the verdict matches, which
    // is how a test asks whether there is any fail line at all.
    for (const QString& line : run.lines)
        if (line.startsWith(verdict) && line.contains(words))
            return line;
    return QString();
}

class CheckCommandTest : public testing::Test {
protected:
    // Fresh temporary directories back TMPDIR and XDG_CONFIG_HOME for each test. The session and
    // Wayland variables are removed so that the session type comes only from what a test inserts,
    // as the WaylandSession case does.
    QProcessEnvironment Environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", tmp.path());
        env.insert("XDG_CONFIG_HOME", config.path());  // never the tester's own settings
        env.remove("QT_QPA_PLATFORM");
        env.remove("XDG_SESSION_TYPE");
        env.remove("WAYLAND_DISPLAY");
        return env;
    }
    // Seven lines is the fewest a run may print, so a run that timed out and has no lines fails
    // here as well.
    static void ExpectEveryLineHasAVerdict(const CheckRun& run) {
        const QRegularExpression verdict("^(ok|warn|fail) ");
        EXPECT_GE(run.lines.size(), 7);
        for (const QString& line : run.lines)
            EXPECT_TRUE(verdict.match(line).hasMatch()) << line.toStdString();
    }
    QTemporaryDir tmp;
    QTemporaryDir config;
    QTemporaryDir work;
};

// On the tests' own X server every check passes. The display is named by DISPLAY, xrandr is found
// by an absolute path, the monitor is "screen" and the settings path lies under the private config
// directory.
TEST_F(CheckCommandTest, PassesOnTheTestServer) {
    const CheckRun run = RunCheck(Environment(), work.path());
    ExpectEveryLineHasAVerdict(run);
    EXPECT_EQ(run.exitCode, 0) << run.lines.join('\n').toStdString() << run.errors.toStdString();
    EXPECT_FALSE(LineWith(run, "ok", "X display " + qEnvironmentVariable("DISPLAY")).isEmpty());
    EXPECT_FALSE(LineWith(run, "ok", "xrandr: /").isEmpty());
    EXPECT_FALSE(LineWith(run, "ok", "monitors: screen").isEmpty());
    EXPECT_FALSE(LineWith(run, "ok", "settings file " + config.filePath("kvZelmo/kvZelmoConfig.ini")).isEmpty());
    EXPECT_TRUE(LineWith(run, "fail", "").isEmpty());
}

// One failing surrounding: the variable to override, its value, and the words its fail line must
// contain; name becomes the instance's suffix.
struct FailureCase {
    const char* name;
    const char* variable;
    const char* value;   // "" for a private empty directory
    const char* words;   // in the fail line
};

class CheckFailure : public CheckCommandTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(CheckFailure, SaysWhatIsWrongAndExitsOne) {
    QProcessEnvironment env = Environment();
    // An empty value puts the private tmp directory in its place; for example, PATH then holds
    // only that empty directory, so xrandr cannot be found.
    env.insert(GetParam().variable, *GetParam().value ? QString(GetParam().value) : tmp.path());
    const CheckRun run = RunCheck(env, work.path());
    ExpectEveryLineHasAVerdict(run);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(LineWith(run, "fail", GetParam().words).isEmpty()) << run.lines.join('\n').toStdString();
}

// The lambda names each instance after its case, e.g.
// Cases/CheckFailure.SaysWhatIsWrongAndExitsOne/NoXrandrOnPath.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckFailure,
    testing::Values(FailureCase{"NoXrandrOnPath", "PATH", "", "install it: sudo apt install x11-xserver-utils"},
                    FailureCase{"UnreachableDisplay", "DISPLAY", ":4999", "X display :4999 cannot be opened"},
                    FailureCase{"WaylandSession", "XDG_SESSION_TYPE", "wayland", "session type wayland"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// Xwayland gives itself away by its output names (Debian 12's has no
// XWAYLAND extension to ask for); a stand-in monitor of that name on a
// private Xvfb shows the same.
TEST_F(CheckCommandTest, XwaylandIsToldByItsOutputNames) {
    QString why;
    // On failure `why` receives the reason, which the assertion prints.
    const auto server = kvtest::XServer::StartXvfb(&why);
    ASSERT_TRUE(server) << why.toStdString();
    QProcessEnvironment env = Environment();
    env.insert("DISPLAY", server->display());
    const CheckRun plain = RunCheck(env, work.path());
    EXPECT_FALSE(LineWith(plain, "ok", "X server is not Xwayland").isEmpty()) << plain.lines.join('\n').toStdString();

    // This runs with the same environment, so xrandr talks to the private Xvfb and adds a monitor
    // named XWAYLAND0 on its screen; the second check must then fail on that name alone.
    QProcess xrandr;
    xrandr.setProcessEnvironment(env);
    xrandr.start("xrandr", {"--setmonitor", "XWAYLAND0", "auto", "screen"});
    ASSERT_TRUE(xrandr.waitForFinished(10000) && xrandr.exitCode() == 0);
    const CheckRun xwayland = RunCheck(env, work.path());
    EXPECT_FALSE(LineWith(xwayland, "fail", "X server is Xwayland").isEmpty()) << xwayland.lines.join('\n').toStdString();
}

// What a monitoring tool reads: Python's json module parses the document,
// checks its shape and prints the facts, one per line.
const char kJsonReader[] = R"(import json, sys
d = json.load(sys.stdin)
assert sorted(d) == ["adapters", "checks", "family", "monitors", "status"], sorted(d)
for c in d["checks"]:
    assert sorted(c) == ["message", "name", "remedy", "status"], c
    assert c["status"] in ("ok", "warn", "fail"), c
    assert c["message"], c
for a in d["adapters"]:
    assert sorted(a) == ["maker", "path", "problem", "usable"], a
print(d["status"])
print(d["family"])
print(",".join(d["monitors"]))
print(",".join("%s:%s" % (a["path"], a["usable"]) for a in d["adapters"]))
print(",".join(c["name"] for c in d["checks"] if c["status"] == "fail"))
)";

// facts come in the order the Python reader prints them. The first may list alternatives separated
// by '|'.
struct JsonCase {
    const char* name;
    const char* path;      // PATH for the check: "" keeps the test's own
    const char* port;      // a --port to check, or ""
    int exitCode;
    QStringList facts;     // status, family, monitors, adapters, failing checks
};

TEST_F(CheckCommandTest, JsonDocumentParsesInHealthyAndFailingSurroundings) {
    // The healthy case lists no adapters and no failing checks (empty strings). The failing case
    // gives a PATH with no xrandr and a port that does not exist, so both the xrandr and adapter
    // checks fail, and the adapter is printed unusable as Python's False.
    const JsonCase cases[] = {
        {"healthy", "", "", 0, {"ok|warn", "x11", "screen", "", ""}},
        {"no xrandr, a missing port", "/nonexistent/kvzelmo", "/nonexistent/ttyUSB9", 1,
         {"fail", "x11", "screen", "/nonexistent/ttyUSB9:False", "xrandr,adapter"}},
    };
    for (const JsonCase& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment env = Environment();
        if (*c.path)
            env.insert("PATH", c.path);
        QProcess check;
        check.setProcessEnvironment(env);
        check.setWorkingDirectory(work.path());
        QStringList args{"--check", "--json"};
        if (*c.port)
            args << "--port" << c.port;
        check.start(KVZELMO_BINARY, args);
        ASSERT_TRUE(check.waitForFinished(30000));
        EXPECT_EQ(check.exitCode(), c.exitCode);
        // The document goes unchanged to python3 on its standard input; a failed assertion in the
        // reader ends it with a nonzero exit and the message on standard error.
        const QByteArray document = check.readAllStandardOutput();

        QProcess reader;
        reader.start("/usr/bin/python3", {"-c", kJsonReader});
        ASSERT_TRUE(reader.waitForStarted(5000));
        reader.write(document);
        reader.closeWriteChannel();
        ASSERT_TRUE(reader.waitForFinished(10000));
        ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString() << document.toStdString();
        // Empty pieces are kept so that an empty monitor, adapter or failure list still holds its
        // place; the trailing newline adds a sixth, empty piece.
        const QStringList facts = QString::fromUtf8(reader.readAllStandardOutput()).split('\n');
        ASSERT_GE(facts.size(), 5);
        // The status may be any listed alternative, e.g. "ok" or "warn" when healthy; the other
        // four facts must match exactly.
        EXPECT_TRUE(QString(c.facts[0]).split('|').contains(facts[0])) << facts[0].toStdString();
        for (int i = 1; i < 5; ++i)
            EXPECT_EQ(facts[i], c.facts[i]) << document.toStdString();
    }
}

TEST_F(CheckCommandTest, RunsBesideARunningKvZelmo) {
    QFile ini(work.filePath("kvZelmoConfig.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[General]\nautoHiddenAfterAutoRun=false\n");
    ini.close();
    QProcess program;
    program.setProcessEnvironment(Environment());
    program.setWorkingDirectory(work.path());
    // Reading standard error lets canReadLine see its first log line, the sign used below that the
    // marker is held.
    program.setReadChannel(QProcess::StandardError);
    program.start(KVZELMO_BINARY, QStringList());
    ASSERT_TRUE(program.waitForStarted(5000));
    // Its window holds the marker once it logs its first message ("no sensor").
    ASSERT_TRUE(kvtest::WaitUntil([&] { return program.canReadLine(); }, 10000)) << "kvzelmo did not start";

    // The check runs while kvZelmo holds its marker, with the same environment and directory; it
    // must still exit 0 and leave kvZelmo running.
    const CheckRun run = RunCheck(Environment(), work.path());
    EXPECT_EQ(run.exitCode, 0) << run.lines.join('\n').toStdString();
    ExpectEveryLineHasAVerdict(run);
    EXPECT_EQ(program.state(), QProcess::Running);

    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    // SIGTERM must end kvZelmo within 5 s.
    EXPECT_TRUE(program.waitForFinished(5000));
}

}  // namespace
