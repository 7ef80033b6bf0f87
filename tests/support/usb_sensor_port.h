// A simulated sensor whose pty slave is reachable under a /dev/ttyUSB… name,
// the only kind of port the program's scan takes for a sensor adapter.
// Needs a writable /dev (root).
#pragma once

#include <QFile>
#include <QString>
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

    SimulatedSensor sensor;
    QString path;

private:
    bool linked = false;
};

}  // namespace kvtest
