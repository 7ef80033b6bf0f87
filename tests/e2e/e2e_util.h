// Whole-program paths in one process: simulated sensors behind pseudo-
// terminals reachable as /dev/ttyUSB… names, a recording xrandr first on
// PATH, and a home window driven by the test.
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <optional>

#include "temp_work_dir.h"
#include "usb_sensor_port.h"
#include "tools/sim/simulated_sensor.h"
#include "ui/cmydisplaybmp.h"
#include "ui/cmysensorbmp.h"
#include "ui/csensoritem.h"
#include "ports/port_events.h"
#include "ui/kvhomewindow.h"
#include "util/cutil.h"

// Readable QString in test failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace kvtest {

// An `xrandr` script that appends one line per run: its arguments, each in
// brackets ("[--output][DUMMY0][--rotate][left]"). Optionally it passes the
// run on to the real tool against another display, or hangs for one output.
struct RecordingXrandrOptions {
    QString passToDisplay;  // run /usr/bin/xrandr with DISPLAY set to this
    QString hangOutput;     // for this output name, sleep instead of ending
    int hangSeconds = 0;
};

class RecordingXrandr {
public:
    using Options = RecordingXrandrOptions;
    explicit RecordingXrandr(const Options& options = Options()) {
        const QString log = dir.filePath("xrandr.log");
        QFile script(dir.filePath("xrandr"));
        if (!script.open(QIODevice::WriteOnly))
            return;
        QString text = "#!/bin/bash\n"
                       "line=$(printf '[%s]' \"$@\")\n"
                       "echo \"$EPOCHREALTIME $line\" >> '" + log + "'\n";
        if (!options.hangOutput.isEmpty())
            text += QString("if [ \"$2\" = '%1' ]; then exec sleep %2; fi\n")
                        .arg(options.hangOutput)
                        .arg(options.hangSeconds);
        if (!options.passToDisplay.isEmpty())
            text += "DISPLAY='" + options.passToDisplay + "' exec /usr/bin/xrandr \"$@\"\n";
        script.write(text.toUtf8());
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QString Dir() const { return dir.path(); }

    // The runs so far, arguments only, oldest first.
    QStringList Runs() const {
        QStringList runs;
        for (const Run& run : TimedRuns())
            runs << run.args;
        return runs;
    }
    struct Run {
        double startedAt;  // wall clock, seconds
        QString args;
    };
    std::vector<Run> TimedRuns() const {
        std::vector<Run> runs;
        QFile file(dir.filePath("xrandr.log"));
        if (!file.open(QIODevice::ReadOnly))
            return runs;
        for (const QString& line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)) {
            const int space = line.indexOf(' ');
            runs.push_back({line.left(space).toDouble(), line.mid(space + 1)});
        }
        return runs;
    }

private:
    QTemporaryDir dir;
};

inline QString XrandrArgs(const QString& output, const QString& word) {
    return QString("[--output][%1][--rotate][%2]").arg(output, word);
}

// A simulated sensor reachable as /dev/ttyUSB…, with reports paced for the
// receive thread.
class SensorPort : public kvtest::UsbSensorPort {
public:
    using UsbSensorPort::UsbSensorPort;
    QString IdString() const { return SensorIdString(static_cast<int64_t>(sensor.Identity().deviceId)); }

    // One report of `direction`, read by the host before the next one goes
    // (the receive thread dispatches one packet per read).
    void Report(uint8_t direction) {
        ASSERT_TRUE(SendDirection(direction));
        ASSERT_TRUE(WaitUntilRead());
    }
    // Two agreeing reports: the session confirms the direction on the second.
    void Turn(uint8_t direction) {
        Report(direction);
        Report(direction);
    }
};

// A home window whose port list is the test's sensor ports, with its timers
// stopped (the test runs the scan and the display refresh itself) and a
// fresh working directory for the settings file.
class E2eWindow {
public:
    // `beforeWindow` runs in the fresh working directory before the window
    // is built, e.g. to store settings that the construction reads.
    explicit E2eWindow(const QString& xrandrDir, const std::function<void()>& beforeWindow = {})
        : path("PATH", (xrandrDir + ":" + qgetenv("PATH")).toUtf8()) {
        if (beforeWindow)
            beforeWindow();
        window = std::make_unique<KVHomeWindow>();
        pgHomeWindow = window.get();
        window->displayRefreshTimer->stop();
        window->comPortCheckTimer->stop();
        // Ports come and go in /dev during these tests; only the test scans.
        delete window->portEvents;
        window->portEvents = nullptr;
        window->setSerialPortListSource([this] {
            QList<SerialPortEntry> ports;
            for (SensorPort* port : listed)
                ports.append({port->path, QStringLiteral("1a86")});
            return ports;
        });
        window->refreshDisplayItems();
    }
    ~E2eWindow() {
        window.reset();
        pgHomeWindow = nullptr;
    }

    // Plugs a sensor in: lists its port, scans, waits for its icon.
    CMySensorBmp* Plug(SensorPort& port) {
        listed.push_back(&port);
        window->comPortCheck();
        CMySensorBmp* icon = nullptr;
        QElapsedTimer clock;
        clock.start();
        while (!(icon = Icon(port)) && clock.elapsed() < 15000)
            QTest::qWait(20);
        return icon;
    }
    void Unlist(SensorPort& port) { listed.remove(&port); }

    CMySensorBmp* Icon(const SensorPort& port) const {
        for (CMySensorBmp* icon : window->sensorBmpList)
            if (icon->GetIDString() == port.IdString())
                return icon;
        return nullptr;
    }

    TempWorkDir workDir;
    ScopedEnv path;
    std::list<SensorPort*> listed;
    std::unique_ptr<KVHomeWindow> window;
};

// The direction a sensor icon shows, read as the receive threads write it.
inline int ShownDirection(KVHomeWindow& window, const CMySensorBmp* icon) {
    std::lock_guard<std::mutex> lock(window.sensorListMutex);
    return icon ? icon->GetOrientaitonValue() : -1;
}

inline void SetIniValue(const QString& key, const QVariant& value) {
    QSettings(SettingsFilePath(), QSettings::IniFormat).setValue(key, value);
}

}  // namespace kvtest
