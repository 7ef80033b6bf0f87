// Measures, with the home window, simulated sensors on pseudo-terminals and
// a private Xvfb in one process:
//  - latency from the second agreeing report leaving the sensor to xrandr
//    being started (the recording xrandr stamps its own start);
//  - CPU time (user + system, all threads of this process) of the idle
//    program over a period, with 0 and with 4 sensors connected.
// Needs root for the /dev/ttyUSB… links. Usage: bench_e2e [turns] [idle seconds]
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "temp_work_dir.h"
#include "test_env.h"
#include "usb_sensor_port.h"
#include "tools/sim/simulated_sensor.h"
#include "ui/csensoritem.h"
#include "ui/cmysensorbmp.h"
#include "ui/kvhomewindow.h"
#include "xserver.h"

namespace {

// Keeps the event loop turning for at least `ms` milliseconds, up to 10 ms per pass, so the
// window's timers, port reads and started processes progress while the benchmark waits.
void Spin(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Wall-clock seconds since the epoch, the same scale as the $EPOCHREALTIME stamps the fake xrandr
// writes, so the two can be subtracted.
double WallSeconds() { return QDateTime::currentMSecsSinceEpoch() / 1000.0; }

// Seconds and microseconds are added separately. For example, 1 s 600000 µs user plus 0 s 500000
// µs system gives 2.1 s.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

using Port = kvtest::UsbSensorPort;

// One stamp per non-empty line. An absent or unreadable log gives an empty list, which the latency
// loop reads as no run yet.
std::vector<double> LogStamps(const QString& log) {
    std::vector<double> stamps;
    QFile file(log);
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty())
                stamps.push_back(line.toDouble());
    return stamps;
}

// Nearest rank on a sorted copy. With 24 values, p 0.95 gives 0.95 × 23 + 0.5 = 22.35, cast to
// index 22. The list must not be empty, and the caller checks that first.
double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, static_cast<size_t>(p * (values.size() - 1) + 0.5));
    return values[index];
}

// Holds a home window that is published through pgHomeWindow while it lives; the pointer is
// cleared only after the window is destroyed.
struct Window {
    explicit Window(std::vector<std::unique_ptr<Port>>* ports) : window(new KVHomeWindow) {
        pgHomeWindow = window.get();
        // The list is rebuilt from the caller's vector on every scan, each port reported with
        // vendor 1a86, so that vector must outlive the window.
        window->setSerialPortListSource([ports] {
            QList<SerialPortEntry> list;
            for (const auto& port : *ports)
                list.append({port->path, QStringLiteral("1a86")});
            return list;
        });
    }
    ~Window() {
        window.reset();
        pgHomeWindow = nullptr;
    }
    // Waits up to 15 s for `count` sensor icons; it returns whether that many appeared.
    bool WaitForIcons(int count) {
        QElapsedTimer clock;
        clock.start();
        while (window->sensorBmpList.size() < count && clock.elapsed() < 15000)
            Spin(20);
        return window->sensorBmpList.size() >= count;
    }
    std::unique_ptr<KVHomeWindow> window;
};

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is not a number, and the floors raise this to two turns, so both
    // directions are sent, and to one idle second.
    const int turns = argc > 1 ? std::max(2, atoi(argv[1])) : 24;
    const int idleSeconds = argc > 2 ? std::max(1, atoi(argv[2])) : 60;
    if (access("/dev", W_OK) != 0) {
        std::fprintf(stderr, "bench_e2e: needs a writable /dev (run as root)\n");
        return 1;
    }
    kvtest::UsePrivateRuntimeDir();
    QString why;
    std::unique_ptr<kvtest::XServer> server = kvtest::XServer::StartXvfb(&why);
    if (!server) {
        std::fprintf(stderr, "bench_e2e: no Xvfb: %s\n", qPrintable(why));
        return 1;
    }
    qputenv("DISPLAY", server->display().toLocal8Bit());
    QApplication app(argc, argv);
    kvtest::TempWorkDir workDir;

    QTemporaryDir toolDir;
    const QString log = toolDir.filePath("xrandr.log");
    {
        QFile script(toolDir.filePath("xrandr"));
        script.open(QIODevice::WriteOnly);
        // The fake xrandr, placed first on PATH, only appends its start time to the log, so each
        // run it is asked for leaves exactly one line.
        script.write(("#!/bin/bash\necho \"$EPOCHREALTIME\" >> '" + log + "'\n").toUtf8());
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    qputenv("PATH", (toolDir.path() + ":" + qgetenv("PATH")).toUtf8());

    // Latency: one sensor, alternating between two directions.
    {
        std::vector<std::unique_ptr<Port>> ports;
        ports.push_back(std::make_unique<Port>(0x07060504030201));
        Window w(&ports);
        // The periodic scan is stopped and one scan runs directly, so the sensor is looked for at
        // once.
        w.window->comPortCheckTimer->stop();
        w.window->comPortCheck();
        if (!w.WaitForIcons(1)) {
            std::fprintf(stderr, "bench_e2e: the sensor did not register\n");
            return 1;
        }
        Spin(400);
        std::vector<double> latencies;
        for (int i = 0; i < turns; ++i) {
            // Directions alternate between 2 and 4, so each turn differs from the one before.
            const uint8_t direction = i % 2 ? 4 : 2;
            // The stamp count before the turn; any line added after it belongs to this turn.
            const size_t before = LogStamps(log).size();
            ports[0]->SendDirection(direction);
            Spin(400);  // one packet per read: the reads are 300 ms apart
            // The clock starts just before the second, agreeing report, since the first only
            // primes the change.
            const double sent = WallSeconds();
            ports[0]->SendDirection(direction);
            QElapsedTimer clock;
            clock.start();
            // Polls the log for up to 3 s. A turn with no new stamp is dropped rather than
            // counted.
            while (LogStamps(log).size() == before && clock.elapsed() < 3000)
                Spin(2);
            const std::vector<double> stamps = LogStamps(log);
            if (stamps.size() > before)
                latencies.push_back((stamps.back() - sent) * 1000.0);
            Spin(50);
        }
        if (latencies.empty()) {
            std::fprintf(stderr, "bench_e2e: no xrandr run was seen\n");
            return 1;
        }
        std::printf("report-to-xrandr latency over %zu turns: median %.1f ms, p95 %.1f ms, min %.1f ms, max %.1f ms\n",
                    latencies.size(), Percentile(latencies, 0.5), Percentile(latencies, 0.95),
                    *std::min_element(latencies.begin(), latencies.end()),
                    *std::max_element(latencies.begin(), latencies.end()));
    }

    // Idle CPU time with the program's own timers running.
    for (int sensors : {0, 4}) {
        std::vector<std::unique_ptr<Port>> ports;
        for (int i = 0; i < sensors; ++i)
            ports.push_back(std::make_unique<Port>(0x07060504030201 + (static_cast<uint64_t>(i) << 8)));
        Window w(&ports);
        if (sensors > 0) {
            w.window->comPortCheck();
            if (!w.WaitForIcons(sensors)) {
                std::fprintf(stderr, "bench_e2e: only %d of %d sensors registered\n",
                             static_cast<int>(w.window->sensorBmpList.size()), sensors);
                return 1;
            }
        }
        // A second of settling keeps start-up work out of the idle figure.
        Spin(1000);
        const double cpuBefore = CpuSeconds();
        QElapsedTimer clock;
        clock.start();
        // The idle period runs inside app.exec, so the program's own timers fire as in normal use
        // until the single-shot quit ends the loop.
        QTimer::singleShot(idleSeconds * 1000, &app, &QCoreApplication::quit);
        app.exec();
        const double cpu = CpuSeconds() - cpuBefore;
        // Share of one core: 0.6 s of CPU over 60 s prints 1.00%.
        std::printf("idle CPU time with %d sensor(s) over %.1f s: %.3f s (%.2f%% of one core)\n", sensors,
                    clock.elapsed() / 1000.0, cpu, 100.0 * cpu / (clock.elapsed() / 1000.0));
    }
    return 0;
}
