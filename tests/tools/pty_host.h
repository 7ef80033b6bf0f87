// The host's end of a simulated sensor: opens the pty slave like a serial
// port and reads with timeouts.
#pragma once

#include "tools/sim/unique_fd.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

class PtyHost {
public:
    explicit PtyHost(const std::string& path);
    bool IsOpen() const { return fd_.valid(); }
    int Fd() const { return fd_.get(); }
    bool Write(const std::vector<uint8_t>& bytes);
    // Reads until `count` bytes arrived or the time is up.
    std::vector<uint8_t> Read(size_t count, std::chrono::milliseconds timeout);

private:
    UniqueFd fd_;
};
