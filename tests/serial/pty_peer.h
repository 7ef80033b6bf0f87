// The bare far end of a session's serial line: a pseudo-terminal master that
// shows the exact bytes the session writes and sees the session close its
// side (the simulated sensor keeps its own slave open, so it never does).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

class PtyPeer {
public:
    PtyPeer();  // fails the current test when no pty can be had
    ~PtyPeer();
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    const std::string& SlavePath() const { return slavePath; }
    int MasterFd() const { return master; }
    void Write(const std::vector<uint8_t>& bytes);
    // Bytes the session wrote, collected until `count` arrived or `timeout` passed.
    std::vector<uint8_t> Read(size_t count, std::chrono::milliseconds timeout);
    // True when the session side of the line was closed within `timeout`.
    bool WaitForHangup(std::chrono::milliseconds timeout);
    void CloseMaster();

private:
    int master = -1;
    std::string slavePath;
};
