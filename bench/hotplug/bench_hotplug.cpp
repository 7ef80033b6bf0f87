// Idle cost and hot-plug latency of the real program, each kvzelmo run as a
// process of its own on a private Xvfb:
//  - no sensor, on this machine's own /sys: from 5 s after start, its CPU
//    time (utime + stime of /proc/PID/stat) over an idle period, and VmRSS
//    at the end of it;
//  - four registered, quiet sensors: the program runs in a private mount
//    namespace whose /sys is a fixture tree listing four CH340 adapters,
//    whose /dev/ttyUSB… nodes are links to simulated sensors' ptys;
//  - latency from an adapter appearing (its sysfs entry, then its /dev
//    node, as the kernel makes them) to its first identity request read by
//    the simulated sensor, over several plugs;
//  - the same for a path given with --port (a link to a simulated sensor's
//    pty that appears in a directory that exists).
// First, in this process, the CPU cost of one port listing on this
// machine's /sys: QSerialPortInfo (what the scan used to call), the sysfs
// scan, and libudev's enumeration (whose vendor texts stay empty without
// a udev daemon, so it only shows the enumeration's cost here).
// Needs root (mount namespace, links in /dev).
// Usage: bench_hotplug [idle seconds] [plugs]
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSerialPortInfo>
#include <QTemporaryDir>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "ports/usb_serial_scan.h"
#include "sysfs_fixture.h"
#include "test_env.h"
#include "tools/sim/simulated_sensor.h"
#include "xserver.h"

namespace {

using Clock = std::chrono::steady_clock;
using kvtest::FixtureTty;

long StatusKb(qint64 pid, const char* field) {
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(static_cast<int>(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// utime + stime of a process, all its threads, in seconds.
double CpuSeconds(qint64 pid) {
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toLongLong() + fields.value(12).toLongLong()) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

template <typename List>
void MeasureListing(const char* what, List list) {
    constexpr int kRounds = 200;
    int found = 0;
    const double start = ThreadCpuMs();
    for (int i = 0; i < kRounds; ++i)
        found = list();
    std::printf("%-40s %8.3f ms CPU per listing (%d ports)\n", what, (ThreadCpuMs() - start) / kRounds, found);
}

void MeasureListings() {
    MeasureListing("QSerialPortInfo::availablePorts()", [] { return QSerialPortInfo::availablePorts().size(); });
    SysfsUsbSerialScan sysfs;
    MeasureListing("sysfs scan of ttyUSB*", [&sysfs] { return sysfs.List().size(); });
    if (std::unique_ptr<UsbSerialScan> udev = MakeUdevUsbSerialScan())
        MeasureListing("libudev scan of ttyUSB*", [&udev] { return udev->List().size(); });
}

// Run time of the process's live threads in seconds, to the nanosecond
// (/proc/PID/task/*/schedstat); /proc/PID/stat counts in 10 ms ticks.
double ThreadsRunSeconds(qint64 pid) {
    double total = 0;
    const QString tasks = QString("/proc/%1/task").arg(pid);
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks + "/" + task + "/schedstat");
        if (stat.open(QIODevice::ReadOnly))
            total += stat.readAll().split(' ').value(0).toDouble() / 1e9;
    }
    return total;
}

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// One kvzelmo process, ended by SIGTERM on destruction.
class Program {
public:
    // `sysfs` non-empty: run it with that tree mounted over /sys.
    Program(const QString& display, const QString& sysfs, const QStringList& extraArgs = QStringList()) {
        QFile ini(work.filePath("kvZelmoConfig.ini"));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[General]\nautoHiddenAfterAutoRun=false\n");
        ini.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        env.insert("TMPDIR", tmp.path());
        env.remove("QT_QPA_PLATFORM");
        // As a user starts it: whatever the program sets for Qt, it sets itself.
        env.remove("QT_XCB_GL_INTEGRATION");
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(work.path());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        const QStringList args = QStringList{"--config", work.filePath("kvZelmoConfig.ini")} + extraArgs;
        if (sysfs.isEmpty())
            process.start(KVZELMO_BINARY, args);
        else
            process.start("unshare", QStringList{"--mount", "--propagation", "private", "sh", "-c",
                                                 "mount --bind \"$1\" /sys && shift && exec \"$@\"", "sh", sysfs,
                                                 KVZELMO_BINARY} + args);
        started = process.waitForStarted(5000);
    }
    ~Program() {
        if (process.state() == QProcess::Running) {
            ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
            process.waitForFinished(5000);
        }
    }
    bool Running() { return started && process.state() == QProcess::Running; }
    qint64 Pid() const { return process.processId(); }

    // CPU time over `seconds` of idling, and VmRSS at the end of it.
    void MeasureIdle(const char* what, int seconds) {
        const double before = CpuSeconds(Pid());
        const double runBefore = ThreadsRunSeconds(Pid());
        const auto start = Clock::now();
        Sleep(seconds * 1000);
        const double cpu = CpuSeconds(Pid()) - before;
        const double run = ThreadsRunSeconds(Pid()) - runBefore;
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        const long rssKb = StatusKb(Pid(), "VmRSS:");
        std::printf("%-40s VmRSS %5.1f MB  VmHWM %5.1f MB  CPU %.2f s over %.0f s = %.3f%% of one core "
                    "(threads' run time %.4f s = %.3f%%)\n", what, rssKb / 1024.0, StatusKb(Pid(), "VmHWM:") / 1024.0,
                    cpu, wall, 100.0 * cpu / wall, run, 100.0 * run / wall);
    }

private:
    QTemporaryDir tmp;
    QTemporaryDir work;
    QProcess process;
    bool started = false;
};

// A simulated sensor plugged as a CH340 named `name`: a sysfs entry in the
// fixture and a /dev node linking to the sensor's pty.
class PluggedSensor {
public:
    PluggedSensor(kvtest::SysfsFixture& fixture, const QByteArray& name, uint64_t deviceId)
        : fixture(fixture), name(name), node("/dev/" + QString::fromLatin1(name)) {
        SensorIdentity identity;
        identity.deviceId = deviceId;
        sensor = std::make_unique<SimulatedSensor>(identity);
        QFile::remove(node);
        ok = fixture.Add({this->name.constData(), FixtureTty::UsbSerial, nullptr, "1a86"}) &&
             QFile::link(QString::fromStdString(sensor->SlavePath()), node);
    }
    ~PluggedSensor() {
        QFile::remove(node);
        fixture.Remove(name.constData());
    }
    kvtest::SysfsFixture& fixture;
    QByteArray name;
    QString node;
    std::unique_ptr<SimulatedSensor> sensor;
    bool ok = false;
};

QByteArray AdapterName(int n) { return QString("ttyUSB%1%2").arg(getpid()).arg(n, 3, 10, QChar('0')).toLatin1(); }

std::vector<FixtureTty> Consoles() {
    // A machine's worth of virtual consoles, for a listing as long as a real one.
    static std::vector<QByteArray> names;
    std::vector<FixtureTty> ttys;
    for (int i = 0; i < 64; ++i)
        names.push_back("tty" + QByteArray::number(i));
    for (const QByteArray& name : names)
        ttys.push_back({name.constData(), FixtureTty::Virtual, nullptr, nullptr});
    return ttys;
}

void PrintLatencies(const char* what, std::vector<double> latencies) {
    std::sort(latencies.begin(), latencies.end());
    const auto at = [&](double q) { return latencies[static_cast<size_t>(q * (latencies.size() - 1) + 0.5)]; };
    std::printf("%s -> first identity request, %d plugs: median %.1f ms, p95 %.1f ms, min %.1f ms, max %.1f ms\n",
                what, static_cast<int>(latencies.size()), at(0.5), at(0.95), latencies.front(), latencies.back());
}

bool MeasurePortPath(const QString& display, int plugs) {
    QTemporaryDir dir;
    const QString path = dir.filePath("zelmo-sensor");
    Program program(display, QString(), {"--port", path});
    Sleep(3000);
    if (!program.Running())
        return false;
    std::vector<double> latencies;
    for (int round = 0; round < plugs; ++round) {
        SensorIdentity identity;
        identity.deviceId = 0x0B000000000000 + round;
        SimulatedSensor sensor(identity);
        const auto start = Clock::now();
        if (!QFile::link(QString::fromStdString(sensor.SlavePath()), path) ||
            !sensor.WaitForRequests(1, std::chrono::seconds(10))) {
            std::fprintf(stderr, "bench_hotplug: --port plug %d was never asked for its identity\n", round);
            return false;
        }
        latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        sensor.WaitForReplies(1, std::chrono::seconds(2));
        Sleep(300);
        QFile::remove(path);
        Sleep(400);
    }
    PrintLatencies("--port path appears", latencies);
    return true;
}

bool MeasureNoSensor(const QString& display, int idleSeconds) {
    Program program(display, QString());
    Sleep(5000);
    if (!program.Running()) {
        std::fprintf(stderr, "bench_hotplug: the program did not stay up\n");
        return false;
    }
    program.MeasureIdle("kvzelmo, no sensor", idleSeconds);
    return true;
}

bool MeasureSensorsAndLatency(const QString& display, int idleSeconds, int plugs) {
    kvtest::SysfsFixture fixture(Consoles());
    if (!fixture.isValid())
        return false;
    std::vector<std::unique_ptr<PluggedSensor>> quiet;
    for (int i = 0; i < 4; ++i) {
        quiet.push_back(std::make_unique<PluggedSensor>(fixture, AdapterName(i), 0x07060504030201 + (i << 8)));
        if (!quiet.back()->ok) {
            std::fprintf(stderr, "bench_hotplug: cannot plug a simulated adapter (root needed)\n");
            return false;
        }
    }
    Program program(display, fixture.sysfsRoot());
    for (const auto& plugged : quiet) {
        if (!plugged->sensor->WaitForReplies(1, std::chrono::seconds(15))) {
            std::fprintf(stderr, "bench_hotplug: a sensor was never asked for its identity\n");
            return false;
        }
    }
    Sleep(6000);  // past the last request of the registered sessions
    if (!program.Running())
        return false;
    program.MeasureIdle("kvzelmo, 4 registered quiet sensors", idleSeconds);

    std::vector<double> latencies;
    for (int round = 0; round < plugs; ++round) {
        const auto start = Clock::now();
        PluggedSensor plugged(fixture, AdapterName(100 + round), 0x0A000000000000 + round);
        if (!plugged.ok || !plugged.sensor->WaitForRequests(1, std::chrono::seconds(10))) {
            std::fprintf(stderr, "bench_hotplug: plug %d was never asked for its identity\n", round);
            return false;
        }
        latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        plugged.sensor->WaitForReplies(1, std::chrono::seconds(2));
        Sleep(700);  // let it register, then unplug and let the program forget it
    }
    PrintLatencies("adapter appears", latencies);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int idleSeconds = argc > 1 ? std::max(1, atoi(argv[1])) : 60;
    const int plugs = argc > 2 ? std::max(1, atoi(argv[2])) : 20;
    if (geteuid() != 0) {
        std::fprintf(stderr, "bench_hotplug: run as root (mount namespace, links in /dev)\n");
        return 1;
    }
    QCoreApplication app(argc, argv);
    MeasureListings();
    kvtest::UsePrivateRuntimeDir();
    QString why;
    std::unique_ptr<kvtest::XServer> server = kvtest::XServer::StartXvfb(&why);
    if (!server) {
        std::fprintf(stderr, "bench_hotplug: no Xvfb: %s\n", qPrintable(why));
        return 1;
    }
    if (!MeasureNoSensor(server->display(), idleSeconds))
        return 1;
    if (!MeasureSensorsAndLatency(server->display(), idleSeconds, plugs))
        return 1;
    return MeasurePortPath(server->display(), plugs) ? 0 : 1;
}
