// Identity of a registered sensor: the process-wide instance counter and the
// sensor's text identifier.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

// Next sensor instance number, starting at 1. Take numbers only through
// TakeDeviceInstanceNumber so that reading and increasing is one step.
extern std::atomic<uint64_t> gDeviceIntanceID;
uint64_t TakeDeviceInstanceNumber();

// The eight bytes of deviceId, least significant first, each as an unsigned
// decimal number, joined without separator: 258 gives "21000000".
std::string DeviceIdString(int64_t deviceId);
