/*
 * Opens the slave side of a pseudo-terminal as the host would open a serial port, switches it to
 * raw mode, and offers a single-shot write and a read bounded by a byte count and a deadline.
 */
#include "tests/tools/pty_host.h"

#include <algorithm>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

// O_NOCTTY keeps the pty from becoming the test's controlling terminal. If the open fails, fd_
// stays invalid, which IsOpen reports.
PtyHost::PtyHost(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC))
{
    termios tio{};
    if (fd_.valid() && ::tcgetattr(fd_.get(), &tio) == 0) {
        // Raw mode turns off echo, line buffering and character translation, so every byte passes
        // through unchanged.
        cfmakeraw(&tio);
        ::tcsetattr(fd_.get(), TCSANOW, &tio);
    }
}

bool PtyHost::Write(const std::vector<uint8_t>& bytes)
{
    // A partial write counts as failure. Nothing is retried.
    return ::write(fd_.get(), bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

std::vector<uint8_t> PtyHost::Read(size_t count, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::vector<uint8_t> bytes;
    while (bytes.size() < count) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd_.get(), POLLIN, 0};
        // Stops on timeout, or on a hangup with no data pending. The result can then hold fewer
        // than count bytes.
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0 || !(p.revents & POLLIN))
            break;
        uint8_t buf[256];
        // Never asks for more than is still missing, so bytes beyond count stay unread for the
        // next call.
        const ssize_t n = ::read(fd_.get(), buf, std::min(sizeof buf, count - bytes.size()));
        if (n <= 0)
            break;
        bytes.insert(bytes.end(), buf, buf + n);
    }
    return bytes;
}
