/*
 * Holds the master side of a pseudo-terminal whose slave path the code under test opens. Write
 * pushes bytes toward the slave. Read polls until `count` bytes are collected or one overall
 * deadline passes. WaitForHangup polls in short slices until the slave side is closed. The master
 * descriptor is closed once, either by CloseMaster or by the destructor.
 */
#include "pty_peer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>


using Clock = std::chrono::steady_clock;

PtyPeer::PtyPeer()
{
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[64] = {};
    // grantpt and unlockpt must succeed before the slave can be opened, and ptsname_r gives its
    // path. On any failure slavePath stays empty, and a master already opened is closed later by
    // the destructor.
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return;
    }
    slavePath = name;
}

PtyPeer::~PtyPeer()
{
    CloseMaster();
}

void PtyPeer::CloseMaster()
{
    if (master >= 0)
        close(master);
    // Resetting to -1 makes a second call, including the destructor's after an explicit
    // CloseMaster, skip close.
    master = -1;
}

void PtyPeer::Write(const std::vector<uint8_t>& bytes)
{
    // A fatal assertion here returns from Write only; the calling test goes on but is already
    // marked failed.
    ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

std::vector<uint8_t> PtyPeer::Read(size_t count, std::chrono::milliseconds timeout)
{
    std::vector<uint8_t> got;
    const Clock::time_point deadline = Clock::now() + timeout;
    while (got.size() < count) {
        // The remaining time is recomputed on each pass, so all polls together stay within the one
        // timeout. At zero or below, the bytes gathered so far are returned.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            break;
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0 || (p.revents & POLLIN) == 0)
            break;
        uint8_t buf[256];
        // Reads at most the bytes still missing, so no more than `count` are taken off the line
        // and the rest stay for a later Read.
        const ssize_t n = read(master, buf, std::min(sizeof buf, count - got.size()));
        if (n <= 0)
            break;
        got.insert(got.end(), buf, buf + n);
    }
    return got;
}

bool PtyPeer::WaitForHangup(std::chrono::milliseconds timeout)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        pollfd p{master, POLLIN, 0};
        // A 20 ms poll keeps the loop checking the deadline even when nothing happens on the line.
        const int ready = poll(&p, 1, 20);
        // Hangup is tested before input, so a close is reported even while unread bytes remain.
        if (ready > 0 && (p.revents & POLLHUP) != 0)
            return true;
        if (ready > 0 && (p.revents & POLLIN) != 0) {
            uint8_t sink[256];
            (void)!read(master, sink, sizeof sink);  // drain requests still on the line
        }
    }
    return false;
}
