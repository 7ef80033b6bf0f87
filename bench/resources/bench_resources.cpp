// Resident memory and idle CPU time, on a private Xvfb:
//  - the built program as a user starts it (no sensor can be listed here):
//    VmRSS 5 s after start, and its CPU time (utime + stime of
//    /proc/PID/stat) over an idle period;
//  - the home window in this process, with 0 and with 4 simulated sensors
//    registered: VmRSS, and this process's CPU time (getrusage) over an
//    idle period.
// The program's own timers run throughout (port scan 2 s, display check 3 s).
// Needs root for the /dev/ttyUSB… links. Usage: bench_resources [idle seconds]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <vector>

#include "temp_work_dir.h"
#include "test_env.h"
#include "usb_sensor_port.h"
#include "tools/sim/simulated_sensor.h"
#include "ui/kvhomewindow.h"
#include "xserver.h"

namespace {

void Spin(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

long StatusKb(const QString& pid, const char* field) {
    QFile status("/proc/" + pid + "/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(static_cast<int>(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// utime + stime of a process, all its threads, in seconds.
double CpuSeconds(const QString& pid) {
    QFile stat("/proc/" + pid + "/stat");
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // Fields after the command name, which may hold spaces: state is the first.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    return (fields.value(11).toLongLong() + fields.value(12).toLongLong()) / ticks;
}

// This process, from getrusage: finer than the clock ticks of /proc.
double OwnCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

using Port = kvtest::UsbSensorPort;

void PrintRow(const char* what, long rssKb, double cpu, double seconds) {
    std::printf("%-44s VmRSS %6.1f MB   idle CPU %.3f s over %.0f s (%.3f%% of one core)\n", what, rssKb / 1024.0,
                cpu, seconds, 100.0 * cpu / seconds);
}

bool MeasureProgram(const QString& display, int idleSeconds) {
    QTemporaryDir tmp;
    QTemporaryDir work;
    QFile ini(work.filePath("kvZelmoConfig.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return false;
    ini.write("[General]\nautoHiddenAfterAutoRun=false\n");
    ini.close();

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    env.insert("TMPDIR", tmp.path());
    env.remove("QT_QPA_PLATFORM");
    // As a user starts it: whatever the program sets for Qt, it sets itself.
    env.remove("QT_XCB_GL_INTEGRATION");
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(work.path());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(KVZELMO_BINARY, {"--config", work.filePath("kvZelmoConfig.ini")});
    if (!program.waitForStarted(5000)) {
        std::fprintf(stderr, "bench_resources: cannot start %s\n", KVZELMO_BINARY);
        return false;
    }
    const QString pid = QString::number(program.processId());
    program.waitForFinished(5000);  // the first 5 s of its life
    if (program.state() != QProcess::Running) {
        std::fprintf(stderr, "bench_resources: the program ended at start\n");
        return false;
    }
    const long rssKb = StatusKb(pid, "VmRSS:");
    const double cpuBefore = CpuSeconds(pid);
    QElapsedTimer clock;
    clock.start();
    program.waitForFinished(idleSeconds * 1000);
    const double cpu = CpuSeconds(pid) - cpuBefore;
    PrintRow("kvzelmo program, idle, no sensor", rssKb, cpu, clock.elapsed() / 1000.0);
    std::printf("%-44s VmHWM %6.1f MB\n", "", StatusKb(pid, "VmHWM:") / 1024.0);
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    program.waitForFinished(5000);
    return true;
}

bool MeasureWindow(QApplication& app, int sensors, int idleSeconds) {
    kvtest::TempWorkDir work;
    QFile ini("kvZelmoConfig.ini");
    if (!ini.open(QIODevice::WriteOnly))
        return false;
    ini.write("[General]\nautoHiddenAfterAutoRun=false\n");
    ini.close();

    std::vector<std::unique_ptr<Port>> ports;
    for (int i = 0; i < sensors; ++i)
        ports.push_back(std::make_unique<Port>(0x07060504030201 + (static_cast<uint64_t>(i) << 8)));
    auto window = std::make_unique<KVHomeWindow>();
    pgHomeWindow = window.get();
    window->setSerialPortListSource([&ports] {
        QList<SerialPortEntry> list;
        for (const auto& port : ports)
            list.append({port->path, QStringLiteral("1a86")});
        return list;
    });
    window->show();
    QElapsedTimer clock;
    clock.start();
    while (window->sensorBmpList.size() < sensors && clock.elapsed() < 15000)
        Spin(20);
    if (window->sensorBmpList.size() < sensors) {
        std::fprintf(stderr, "bench_resources: only %d of %d sensors registered\n",
                     static_cast<int>(window->sensorBmpList.size()), sensors);
        return false;
    }
    Spin(5000);
    const QString self = QString::number(getpid());
    const long rssKb = StatusKb(self, "VmRSS:");
    const double cpuBefore = OwnCpuSeconds();
    clock.restart();
    QTimer::singleShot(idleSeconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    const double cpu = OwnCpuSeconds() - cpuBefore;
    const QByteArray what = QString("home window in process, %1 sensor(s)").arg(sensors).toUtf8();
    PrintRow(what.constData(), rssKb, cpu, clock.elapsed() / 1000.0);
    window.reset();
    pgHomeWindow = nullptr;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int idleSeconds = argc > 1 ? std::max(1, atoi(argv[1])) : 60;
    if (access("/dev", W_OK) != 0) {
        std::fprintf(stderr, "bench_resources: needs a writable /dev (run as root)\n");
        return 1;
    }
    kvtest::UsePrivateRuntimeDir();
    // The home window in this process: as the program sets for itself. The
    // program started as a process is left to set it on its own.
    qputenv("QT_XCB_GL_INTEGRATION", "none");
    QString why;
    std::unique_ptr<kvtest::XServer> server = kvtest::XServer::StartXvfb(&why);
    if (!server) {
        std::fprintf(stderr, "bench_resources: no Xvfb: %s\n", qPrintable(why));
        return 1;
    }
    qputenv("DISPLAY", server->display().toLocal8Bit());

    QApplication app(argc, argv);
    if (!MeasureProgram(server->display(), idleSeconds))
        return 1;
    for (int sensors : {0, 4})
        if (!MeasureWindow(app, sensors, idleSeconds))
            return 1;
    return 0;
}
