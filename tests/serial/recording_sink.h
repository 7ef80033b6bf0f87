// Stands in for the home window: records what a session reports, from
// whichever thread it arrives on, and lets a test wait for it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "serial/sensor_event_sink.h"

// One field per callback argument, in the order the callback receives them.
struct Registration {
    int reserved;
    unsigned int instanceNumber;
    long long deviceId;
    unsigned char firstByte;
    unsigned char modelCode;
    unsigned short functionBits;
};

struct Direction {
    long long deviceId;
    int direction;
    // Lets tests compare whole Direction vectors with EXPECT_EQ.
    bool operator==(const Direction& o) const { return deviceId == o.deviceId && direction == o.direction; }
};

// Callbacks may come from a session thread while the test thread waits or reads, hence the
// locking.
class RecordingSink : public SensorEventSink {
public:
    void reg_Device_Info_Call_Back(int reserved, unsigned int instanceNumber, long long deviceId,
                                   unsigned char firstByte, unsigned char modelCode,
                                   unsigned short functionBits) override;
    void orientationChangeNotify(long long deviceId, int direction) override;

    bool WaitForRegistrations(size_t count, std::chrono::milliseconds timeout);
    bool WaitForDirections(size_t count, std::chrono::milliseconds timeout);
    std::vector<Registration> Registrations();
    std::vector<Direction> Directions();

private:
    // Guards both vectors; `changed` is notified after each append.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Registration> registrations;
    std::vector<Direction> directions;
};
