// A Zelmo sensor behind a pseudo-terminal: the host opens SlavePath() like
// a USB serial adapter. One thread reads what the host writes and answers
// every device-information request; the test sends orientation reports at
// will. All members may be called from any thread.
#pragma once

#include "tools/sim/sensor_packets.h"
#include "tools/sim/unique_fd.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class SimulatedSensor {
public:
    // Opens the pty pair (raw 8N1, 9600 baud) and starts the reader thread.
    // Throws std::system_error when no pty can be had.
    explicit SimulatedSensor(const SensorIdentity& identity = SensorIdentity());
    ~SimulatedSensor();
    SimulatedSensor(const SimulatedSensor&) = delete;
    SimulatedSensor& operator=(const SimulatedSensor&) = delete;

    const std::string& SlavePath() const { return slavePath_; }

    void SetIdentity(const SensorIdentity& identity);
    SensorIdentity Identity() const;
    // Off: requests are still counted but never answered (a silent device).
    void SetAnswering(bool answering);
    // Each reply goes out this long after its request.
    void SetReplyDelay(std::chrono::milliseconds delay);

    int RequestsSeen() const;      // valid device-information requests
    int RepliesSent() const;
    int RejectedPackets() const;   // packets with a wrong checksum
    // Waits until at least `count` requests were seen (or replies sent).
    bool WaitForRequests(int count, std::chrono::milliseconds timeout) const;
    bool WaitForReplies(int count, std::chrono::milliseconds timeout) const;

    // Reports with the identity's header bytes: an accelerometer triple, or
    // for an older sensor (version 1) the direction byte. False when the
    // bytes could not be written (unplugged, or nobody reads for 2 s).
    bool SendOrientation(int16_t x, int16_t y, int16_t z);
    bool SendDirection(uint8_t direction);
    bool SendRaw(const std::vector<uint8_t>& bytes);

    // Bytes sent that the host has not read yet; -1 once unplugged.
    int UnreadByHost();

    // Closes the master side: the host's blocked read fails with EIO and the
    // device stays gone. Also done by the destructor.
    void Unplug();
    bool Unplugged() const;

private:
    void ReadLoop();
    bool WriteAll(const uint8_t* data, size_t length);

    UniqueFd master_;
    UniqueFd slave_;  // held open so that the master never sees a hang-up between host sessions
    UniqueFd stop_;   // eventfd: signalled once, wakes every waiter for good
    std::string slavePath_;

    mutable std::mutex stateMutex_;
    mutable std::condition_variable stateChanged_;
    SensorIdentity identity_;
    bool answering_ = true;
    std::chrono::milliseconds replyDelay_{0};
    int requestsSeen_ = 0;
    int repliesSent_ = 0;
    int rejected_ = 0;
    bool unplugged_ = false;

    std::mutex writeMutex_;    // one writer at a time; guards master_ against Unplug
    std::mutex unplugMutex_;   // serialises Unplug calls
    std::thread reader_;
};
