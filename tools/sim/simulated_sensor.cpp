/*
 * Runs a fake sensor on the master side of a raw 9600-baud pty. A reader thread polls the master
 * and a stop eventfd, scans the host's bytes for device-information requests and sends each reply
 * when it falls due. All writes, whether replies or test reports, go through WriteAll under
 * writeMutex_, while stateMutex_ guards the identity, settings and counters that the waits watch.
 */
#include "tools/sim/simulated_sensor.h"

#include "protocol/packet.h"
#include "tools/sim/request_scanner.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <system_error>
#include <termios.h>

namespace {

// If the host reads nothing for this long, WriteAll gives up and returns false.
constexpr int kWriteTimeoutMs = 2000;

[[noreturn]] void ThrowErrno(const char* what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

SimulatedSensor::SimulatedSensor(const SensorIdentity& identity) : identity_(identity)
{
    int master = -1;
    int slave = -1;
    char name[128] = {};
    termios tio{};
    // Raw mode turns off echo and line editing so bytes pass through unchanged; CLOCAL ignores
    // modem lines and CREAD enables receiving.
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    cfsetispeed(&tio, B9600);
    cfsetospeed(&tio, B9600);
    if (::openpty(&master, &slave, name, &tio, nullptr) != 0)
        ThrowErrno("openpty");
    master_.reset(master);
    slave_.reset(slave);
    slavePath_ = name;
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    // Non-blocking so that a full line never wedges a writer past Unplug.
    if (::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK) != 0)
        ThrowErrno("fcntl");

    // Nothing ever reads this counter, so after Unplug writes to it the eventfd stays readable for
    // every later poll.
    stop_.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!stop_.valid())
        ThrowErrno("eventfd");

    // Started only after every descriptor is valid, because ReadLoop polls master_ and stop_ at
    // once.
    reader_ = std::thread([this] { ReadLoop(); });
}

SimulatedSensor::~SimulatedSensor()
{
    // Unplug joins the reader, and destroying a still-joinable std::thread would call
    // std::terminate.
    Unplug();
}

void SimulatedSensor::SetIdentity(const SensorIdentity& identity)
{
    std::lock_guard<std::mutex> lock(stateMutex_);
    // ReadLoop calls Identity() for each reply, so the change applies to the next reply sent.
    identity_ = identity;
}

SensorIdentity SimulatedSensor::Identity() const
{
    std::lock_guard<std::mutex> lock(stateMutex_);
    return identity_;
}

void SimulatedSensor::SetAnswering(bool answering)
{
    std::lock_guard<std::mutex> lock(stateMutex_);
    answering_ = answering;
}

void SimulatedSensor::SetReplyDelay(std::chrono::milliseconds delay)
{
    std::lock_guard<std::mutex> lock(stateMutex_);
    // Read when a request arrives, so only later requests get the new delay.
    replyDelay_ = delay;
}

int SimulatedSensor::RequestsSeen() const
{
    std::lock_guard<std::mutex> lock(stateMutex_);
    return requestsSeen_;
}

int SimulatedSensor::RepliesSent() const
{
    std::lock_guard<std::mutex> lock(stateMutex_);
    return repliesSent_;
}

int SimulatedSensor::RejectedPackets() const
{
    std::lock_guard<std::mutex> lock(stateMutex_);
    return rejected_;
}

bool SimulatedSensor::WaitForRequests(int count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(stateMutex_);
    // With a predicate, wait_for returns the predicate's final value: true if the count was
    // reached, false on timeout.
    return stateChanged_.wait_for(lock, timeout, [&] { return requestsSeen_ >= count; });
}

bool SimulatedSensor::WaitForReplies(int count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(stateMutex_);
    return stateChanged_.wait_for(lock, timeout, [&] { return repliesSent_ >= count; });
}

bool SimulatedSensor::SendOrientation(int16_t x, int16_t y, int16_t z)
{
    // Copies the identity under the lock and builds the packet outside it.
    const SensorIdentity identity = Identity();
    return SendRaw(MakeOrientationPacket(identity.protocolVersion, x, y, z));
}

bool SimulatedSensor::SendDirection(uint8_t direction)
{
    return SendRaw(MakeDirectionPacket(direction));
}

bool SimulatedSensor::SendRaw(const std::vector<uint8_t>& bytes)
{
    return WriteAll(bytes.data(), bytes.size());
}

bool SimulatedSensor::WriteAll(const uint8_t* data, size_t length)
{
    // Keeps packets from interleaving and prevents Unplug from closing master_ during a write.
    std::lock_guard<std::mutex> lock(writeMutex_);
    if (!master_.valid())
        return false;
    size_t written = 0;
    while (written < length) {
        const ssize_t n = ::write(master_.get(), data + written, length - written);
        if (n > 0) {
            written += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // EAGAIN, or a zero return, means the pty buffer is full; it falls through to the poll.
        if (n < 0 && errno != EAGAIN)
            return false;
        // The host is not reading: wait for room, or for Unplug.
        pollfd fds[2] = {{master_.get(), POLLOUT, 0}, {stop_.get(), POLLIN, 0}};
        // On timeout poll returns 0 and the write fails, possibly after part of the packet has
        // been written; an Unplug wakes this poll through the eventfd.
        if (::poll(fds, 2, kWriteTimeoutMs) <= 0 || (fds[1].revents & POLLIN))
            return false;
    }
    return true;
}

void SimulatedSensor::ReadLoop()
{
    using Clock = std::chrono::steady_clock;
    RequestScanner scanner;
    std::vector<Clock::time_point> due;  // pending replies, in order
    uint8_t buffer[256];

    for (;;) {
        int timeoutMs = -1;
        if (!due.empty()) {
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due.front() - Clock::now());
            // duration_cast truncates, so one is added to avoid waking just before the deadline:
            // 3.7 ms gives 3, which becomes 4.
            timeoutMs = wait.count() > 0 ? static_cast<int>(wait.count()) + 1 : 0;
        }
        pollfd fds[2] = {{master_.get(), POLLIN, 0}, {stop_.get(), POLLIN, 0}};
        const int ready = ::poll(fds, 2, timeoutMs);
        if (ready < 0 && errno != EINTR)
            return;
        // The stop signal is checked before input, so Unplug ends the loop even when input is
        // pending; replies still waiting are dropped.
        if (fds[1].revents & POLLIN)
            return;

        if (fds[0].revents & POLLIN) {
            const ssize_t n = ::read(master_.get(), buffer, sizeof buffer);
            if (n > 0) {
                const auto requests = scanner.Feed(buffer, static_cast<size_t>(n));
                std::lock_guard<std::mutex> lock(stateMutex_);
                for (const auto& request : requests) {
                    // Only device-information requests are counted and answered.
                    if (request.command != REQ_GET_DEVICE_INFO)
                        continue;
                    ++requestsSeen_;
                    if (answering_)
                        due.push_back(Clock::now() + replyDelay_);
                }
                rejected_ = scanner.Rejected();
                stateChanged_.notify_all();
            }
        } else if (fds[0].revents & (POLLHUP | POLLERR)) {
            // Cannot happen while slave_ is open; never spin if it does.
            pollfd stop{stop_.get(), POLLIN, 0};
            ::poll(&stop, 1, 50);
        }

        // stateMutex_ is not held here, because Identity() locks it and std::mutex cannot be
        // locked twice by the same thread.
        while (!due.empty() && due.front() <= Clock::now()) {
            due.erase(due.begin());
            const auto reply = MakeDeviceInfoReply(Identity());
            // A reply that cannot be written is not counted and is not retried.
            if (WriteAll(reply.data(), reply.size())) {
                std::lock_guard<std::mutex> lock(stateMutex_);
                ++repliesSent_;
                stateChanged_.notify_all();
            }
        }
    }
}

void SimulatedSensor::Unplug()
{
    // A second caller waits here until the first call has finished, then sees unplugged_ and
    // returns.
    std::lock_guard<std::mutex> once(unplugMutex_);
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        if (unplugged_)
            return;
    }
    ::eventfd_write(stop_.get(), 1);
    // Joining before the descriptors close means the reader never polls a closed descriptor.
    if (reader_.joinable())
        reader_.join();
    {
        std::lock_guard<std::mutex> lock(writeMutex_);
        // The eventfd has already woken any writer blocked in poll, so writeMutex_ becomes free.
        master_.reset();
        slave_.reset();
    }
    std::lock_guard<std::mutex> lock(stateMutex_);
    unplugged_ = true;
    stateChanged_.notify_all();
}

int SimulatedSensor::UnreadByHost()
{
    std::lock_guard<std::mutex> lock(writeMutex_);
    if (!slave_.valid())
        return -1;
    // Bytes written to the master reach the line's input queue a moment
    // later, from a kernel worker; a poll of the slave finishes that move
    // first, so that the count includes everything written so far.
    pollfd p{slave_.get(), POLLIN, 0};
    ::poll(&p, 1, 0);
    int unread = 0;
    // FIONREAD on the slave counts the bytes in its input queue, which are those the host has not
    // read yet.
    if (::ioctl(slave_.get(), FIONREAD, &unread) != 0)
        return -1;
    return unread;
}

bool SimulatedSensor::Unplugged() const
{
    std::lock_guard<std::mutex> lock(stateMutex_);
    return unplugged_;
}
