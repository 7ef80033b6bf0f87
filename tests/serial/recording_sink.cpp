/*
 * Implements the sensor callbacks by appending each report, under one mutex, to a list and waking
 * every waiter on the shared condition variable. The Wait methods block until a list holds at
 * least the asked-for count or the timeout passes. The accessors return copies, so a test can
 * inspect them while callbacks keep arriving.
 */
#include "recording_sink.h"

void RecordingSink::reg_Device_Info_Call_Back(int reserved, unsigned int instanceNumber, long long deviceId,
                                              unsigned char firstByte, unsigned char modelCode,
                                              unsigned short functionBits)
{
    std::lock_guard<std::mutex> lock(mutex);
    registrations.push_back({reserved, instanceNumber, deviceId, firstByte, modelCode, functionBits});
    // notify_all is needed because registration and direction waiters share one condition
    // variable.
    changed.notify_all();
}

void RecordingSink::orientationChangeNotify(long long deviceId, int direction)
{
    std::lock_guard<std::mutex> lock(mutex);
    directions.push_back({deviceId, direction});
    changed.notify_all();
}

bool RecordingSink::WaitForRegistrations(size_t count, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate form rechecks after each wake-up and returns its final value. It is true at
    // once if the count was already reached before the call, and false only when the timeout ends
    // with too few.
    return changed.wait_for(lock, timeout, [&] { return registrations.size() >= count; });
}

bool RecordingSink::WaitForDirections(size_t count, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, timeout, [&] { return directions.size() >= count; });
}

std::vector<Registration> RecordingSink::Registrations()
{
    std::lock_guard<std::mutex> lock(mutex);
    return registrations;
}

std::vector<Direction> RecordingSink::Directions()
{
    std::lock_guard<std::mutex> lock(mutex);
    return directions;
}
