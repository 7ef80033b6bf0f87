// When a serial port may be tried again after its session could not do its
// work. The port scan notes every outcome here and asks before it opens a
// port; times are milliseconds on a monotonic clock.
//
// - A port that could not be opened (no permission yet, busy) is tried again
//   at the next scan.
// - A session whose receive thread ended on an I/O error (the adapter was
//   pulled and plugged back within one scan) is replaced at the next scan.
// - A device that never identified itself is asked again after a pause that
//   starts at 10 s and doubles up to 5 min, so that a foreign device on the
//   same kind of adapter is not sent a request every few seconds for ever.
//   A sensor registering on the port resets the pause.
// - A port that is no longer listed is forgotten: plugged in again, it starts afresh.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

enum class PortOutcome {
    Opened,        // a session runs on the port
    OpenFailed,    // the device could not be opened (see CommClass::OpenError)
    Registered,    // a sensor identified itself on the port
    Silent,        // no identity before the session gave up
    ReceiveEnded,  // the receive thread ended on an I/O error while the port stayed listed
    Vanished,      // the port is no longer listed
};

class PortRetryBook {
public:
    static constexpr int64_t kFirstSilentPauseMs = 10000;
    static constexpr int64_t kLongestSilentPauseMs = 300000;

    void Note(const std::string& port, PortOutcome outcome, int64_t nowMs);
    bool MayOpen(const std::string& port, int64_t nowMs) const;
    // The pause the next silence on this port will bring.
    int64_t NextSilentPause(const std::string& port) const;
    // Ports the book holds anything about.
    std::vector<std::string> Ports() const;

private:
    struct Entry {
        int64_t notBefore = 0;
        int64_t silentPause = kFirstSilentPauseMs;
    };
    std::map<std::string, Entry> entries;
};
