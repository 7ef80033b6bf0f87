// A simulated sensor whose pty slave is reachable under a /dev/ttyUSB… name,
// the only kind of port the program's scan takes for a sensor adapter.
// Needs a writable /dev (root).
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QThread>
#include <unistd.h>

#include <atomic>
#include <cstdint>

#include "tools/sim/simulated_sensor.h"

namespace kvtest {

class UsbSensorPort {
public:
    explicit UsbSensorPort(uint64_t deviceId) : sensor(Identity(deviceId)) {
        static std::atomic<int> next{0};
        path = QString("/dev/ttyUSB%1%2").arg(getpid()).arg(next++);
        QFile::remove(path);
        linked = QFile::link(QString::fromStdString(sensor.SlavePath()), path);
    }
    ~UsbSensorPort() {
        if (linked)
            QFile::remove(path);
    }
    UsbSensorPort(const UsbSensorPort&) = delete;
    UsbSensorPort& operator=(const UsbSensorPort&) = delete;

    static SensorIdentity Identity(uint64_t deviceId) {
        SensorIdentity identity;
        identity.deviceId = deviceId;
        return identity;
    }
    bool Linked() const { return linked; }
    // Sends one report that classifies as `direction`.
    bool SendDirection(uint8_t direction) {
        int16_t x = 0, y = 0, z = 0;
        return DirectionToTriple(direction, &x, &y, &z) && sensor.SendOrientation(x, y, z);
    }

    // Waits until the host has read every byte sent so far, with or without
    // running the event loop meanwhile. The receive thread reads one chunk
    // and then pauses 300 ms, dispatching one packet per chunk: a report sent
    // once the previous one was read is a reading of its own.
    bool WaitUntilRead(int timeoutMs = 10000, bool spinEvents = true) {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            const int unread = sensor.UnreadByHost();
            if (unread <= 0)
                return unread == 0;
            if (clock.elapsed() > timeoutMs)
                return false;
            if (spinEvents)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(10);
        }
    }

    SimulatedSensor sensor;
    QString path;

private:
    bool linked = false;
};

}  // namespace kvtest
