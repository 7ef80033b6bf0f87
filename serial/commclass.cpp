#include "serial/commclass.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <system_error>
#include <unistd.h>

#include "protocol/device_info.h"
#include "protocol/packet.h"
#include "serial/serial_line.h"

namespace {

constexpr int kRequestIntervalMs = 5000;   // identity request while unregistered
constexpr int64_t kGiveUpMs = 20000;       // no identity by then: the session ends
constexpr int kReadPauseMs = 300;          // after every read
constexpr int kReadTimeoutMs = 15000;      // same as the line's VTIME of 150
constexpr int kReadBufferSize = 128;       // serial_read takes one byte less
constexpr int kMaxPacketLength = 254;      // with the sync byte it must fit the 8-bit length
constexpr uint8_t kDeviceInfoValue = 0x58;

}  // namespace

void CommClass::ParserDeleter::operator()(DataComingProcess_Param* p) const
{
    DeleteDataComingProcessParam(p);
}

CommClass::CommClass(SensorEventSink* sink)
    : parser(NewDataComingProcessParam()), sink(sink)
{
    wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    repeatFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

CommClass::~CommClass()
{
    Close();
    for (std::thread& t : threadIds) {
        if (t.joinable())
            t.join();
    }
    ReleaseDevice();
    if (wakeFd >= 0)
        close(wakeFd);
    if (repeatFd >= 0)
        close(repeatFd);
}

int CommClass::Open(const std::string& name, int baud)
{
    {
        std::lock_guard<std::mutex> lock(nameMutex);
        portName = name;
    }
    if (openedFlag.load() != 0)
        return 1;
    // Threads of a session start once; a stopped session stays stopped.
    if (started || stopFlag.load() != 0 || wakeFd < 0 || repeatFd < 0)
        return -1;

    // Non-blocking so that open does not wait for a carrier and so that no
    // read or write can hold a thread past a stop request: every read and
    // write first waits in poll together with the wake-up eventfd.
    int fd = ::open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd == 0) {
        // 0 means "no device" in descriptor, so keep the device elsewhere.
        const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 1);
        close(fd);
        fd = moved;
    }
    if (fd < 0) {
        RecordFailure(SerialFailure::Step::Open, errno);
        descriptor.store(-1);
        return -1;
    }

    // A line that refuses raw 9600 8N1 (not a terminal, say) cannot carry
    // the protocol: refuse the port and say why instead of asking a device
    // that can never answer.
    if (set_speed(fd, baud) != 0 || set_Parity(fd, 8, 'n', 1, 0) != 0) {
        RecordFailure(SerialFailure::Step::LineSetup, errno);
        close(fd);
        descriptor.store(-1);
        return -1;
    }
    // One reader per sensor: while this session holds the line, another
    // program's open fails with EBUSY instead of sharing the byte stream
    // (two readers would each get broken packets). Root's opens ignore it.
    if (ioctl(fd, TIOCEXCL) != 0)
        perror("TIOCEXCL");
    {
        // Opened at last: an earlier failed attempt is history.
        std::lock_guard<std::mutex> lock(nameMutex);
        failure = SerialFailure();
    }

    ownedFd.store(fd);
    descriptor.store(fd);
    openedFlag.store(1);
    started = true;
    liveThreads.store(3);
    receiving.store(1);

    void (*const functions[3])(CommClass*) = {ControlThread, SendThread, RecvThread};
    for (int i = 0; i < 3; ++i) {
        try {
            threadIds[i] = std::thread(functions[i], this);
        } catch (const std::system_error&) {
            // A session missing one of its threads is of no use.
            if (functions[i] == RecvThread)
                receiving.store(0);
            RequestStop();
            ThreadEnded();
        }
    }
    return 1;
}

void CommClass::Close()
{
    RequestStop();
    LetGoOfDevice();
    descriptor.store(0);
    openedFlag.store(0);
    std::lock_guard<std::mutex> lock(queueMutex);
    sendQueue.clear();
}

void CommClass::RequestStop()
{
    stopFlag.store(1);
    if (wakeFd >= 0)
        eventfd_write(wakeFd, 1);
    {
        // Taking the lock orders this with a send thread that is about to wait.
        std::lock_guard<std::mutex> lock(queueMutex);
    }
    queueNotEmpty.notify_all();
}

bool CommClass::PauseUnlessStopped(int ms) const
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (stopFlag.load() != 0)
            return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd p{wakeFd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) > 0)
            return true;
    }
}

void CommClass::ThreadEnded()
{
    if (liveThreads.fetch_sub(1) == 1)
        ReleaseDevice();
}

void CommClass::ReleaseDevice()
{
    std::lock_guard<std::mutex> lock(deviceMutex);
    const int32_t fd = ownedFd.exchange(-1);
    if (fd >= 0) {
        descriptor.store(0);
        if (!deviceLetGo)
            ioctl(fd, TIOCNXCL);  // a pty's line outlives this close: leave it shareable again
        close(fd);
    }
}

void CommClass::RepeatDirection()
{
    if (repeatFd >= 0)
        eventfd_write(repeatFd, 1);
}

void CommClass::LetGoOfDevice()
{
    // The threads may still hold the descriptor's number for a moment (one
    // may wait for xrandr up to 30 s), so the number stays taken until the
    // last of them closes it; what it points at becomes /dev/null now. The
    // device itself is closed as soon as no call on it is under way, and
    // the user's next session can have it.
    std::lock_guard<std::mutex> lock(deviceMutex);
    const int32_t fd = ownedFd.load();
    if (fd < 0 || deviceLetGo)
        return;
    ioctl(fd, TIOCNXCL);
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0)
        return;  // the threads close the device as they end, a moment later
    if (dup3(null, fd, O_CLOEXEC) == fd)
        deviceLetGo = true;
    close(null);
}

std::string CommClass::GetPortName() const
{
    std::lock_guard<std::mutex> lock(nameMutex);
    return portName;
}

SerialFailure CommClass::LastFailure() const
{
    std::lock_guard<std::mutex> lock(nameMutex);
    return failure;
}

void CommClass::RecordFailure(SerialFailure::Step step, int error)
{
    std::lock_guard<std::mutex> lock(nameMutex);
    // A failed open may be retried, so a newer open failure replaces the
    // older one; once running, the first failure is what ended the session.
    if (!failure.failed() || failure.step == SerialFailure::Step::Open ||
        failure.step == SerialFailure::Step::LineSetup)
        failure = SerialFailure{step, step == SerialFailure::Step::NoAnswer ? 0 : error};
}

int64_t CommClass::GetCurrentTime_us()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int CommClass::SendData(const uint8_t* data, int length)
{
    if (data == nullptr || length <= 0 || length > kMaxPacketLength)
        return 0;
    auto item = std::make_unique<CachedToBeSendDataItem>();
    item->length = static_cast<uint8_t>(length + 1);
    item->buffer = std::make_unique<uint8_t[]>(item->length);
    item->buffer[0] = kSyncByte;
    std::memcpy(item->buffer.get() + 1, data, static_cast<size_t>(length));
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        while (sendQueue.size() > 2)
            sendQueue.pop_front();
        sendQueue.push_back(std::move(item));
    }
    queueNotEmpty.notify_one();
    return 1;
}

void CommClass::GetDeviceInfoRequest()
{
    uint8_t scratch[128] = {};  // request bytes 7 to 9 go out as 0
    int32_t capacity = sizeof(scratch);
    const int32_t length = BuildPacketStream_Get_Device_Info_Request(nullptr, scratch, &capacity, kDeviceInfoValue);
    if (length > 0)
        SendData(scratch, length);
}

std::vector<std::vector<uint8_t>> CommClass::QueuedPacketsForTest() const
{
    std::lock_guard<std::mutex> lock(queueMutex);
    std::vector<std::vector<uint8_t>> packets;
    for (const ItemPtr& item : sendQueue)
        packets.emplace_back(item->buffer.get(), item->buffer.get() + item->length);
    return packets;
}

CommClass::ItemPtr CommClass::get_send_task()
{
    std::unique_lock<std::mutex> lock(queueMutex);
    while (sendQueue.empty()) {
        if (stopFlag.load() != 0)
            return nullptr;
        queueNotEmpty.wait(lock);
    }
    ItemPtr item = std::move(sendQueue.front());
    sendQueue.pop_front();
    return item;
}

void CommClass::ControlThread(CommClass* session)
{
    ThreadExit exit{session};
    // Elapsed time on the monotonic clock: a wall clock set at boot (NTP)
    // must neither end the session early nor keep it asking forever.
    const auto start = std::chrono::steady_clock::now();
    while (session->stopFlag.load() == 0) {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        if (session->registeredFlag.load() != 0) {
            // registered: nothing more to ask
        } else if (elapsed <= kGiveUpMs) {
            session->GetDeviceInfoRequest();
        } else {
            session->RecordFailure(SerialFailure::Step::NoAnswer, 0);
            session->RequestStop();
            break;
        }
        if (session->PauseUnlessStopped(kRequestIntervalMs))
            break;
    }
}

void CommClass::SendThread(CommClass* session)
{
    ThreadExit exit{session};
    for (;;) {
        const int32_t fd = session->descriptor.load();
        if (session->stopFlag.load() != 0 || session->openedFlag.load() == 0 || fd == 0)
            break;
        if (!session->currentItem) {
            session->currentItem = session->get_send_task();
            if (!session->currentItem || session->stopFlag.load() != 0)
                break;
        }

        pollfd fds[2] = {{fd, POLLOUT, 0}, {session->wakeFd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            session->RecordFailure(SerialFailure::Step::Write, errno);
            break;
        }
        if (fds[1].revents != 0)
            break;
        if (fds[0].revents == 0)
            continue;

        CachedToBeSendDataItem& item = *session->currentItem;
        const int written = serial_write(fd, item.buffer.get() + item.writtenOffset, item.length - item.writtenOffset);
        if (written < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            // The device is gone: this session sends nothing more.
            if (session->stopFlag.load() == 0)
                session->RecordFailure(SerialFailure::Step::Write, errno);
            break;
        }
        item.writtenOffset += written;
        if (item.writtenOffset >= item.length)
            session->currentItem.reset();
    }
    session->currentItem.reset();
}

void CommClass::RecvThread(CommClass* session)
{
    ThreadExit exit{session};
    struct Receiving {
        std::atomic<int32_t>& flag;
        ~Receiving() { flag.store(0); }
    } receiving{session->receiving};
    DataComingProcess_Param* p = session->parser.get();
    p->userData = session;
    p->orientationCallback = Orientation_Info_Call_Back;
    p->deviceInfoCallback = Device_Info_Response_Call_Back;
    std::memset(p->packetBuffer, 0, static_cast<size_t>(p->bufferSize));

    uint8_t buffer[kReadBufferSize];
    while (session->stopFlag.load() == 0 && session->openedFlag.load() != 0) {
        const int32_t fd = session->descriptor.load();
        if (fd == 0)
            break;

        pollfd fds[3] = {{fd, POLLIN, 0}, {session->wakeFd, POLLIN, 0}, {session->repeatFd, POLLIN, 0}};
        const int ready = poll(fds, 3, kReadTimeoutMs);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            session->RecordFailure(SerialFailure::Step::Read, errno);
            break;
        }
        if (fds[1].revents != 0)
            break;
        if (fds[2].revents != 0) {
            eventfd_t requests = 0;
            eventfd_read(session->repeatFd, &requests);
            session->DeliverCurrentDirection();
            if (fds[0].revents == 0)
                continue;  // nothing to read: no pause either
        }

        const bool hungUp = (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
        int count = 0;  // stays 0 at the read timeout
        if ((fds[0].revents & POLLIN) != 0) {
            count = serial_read(fd, buffer, kReadBufferSize);
            if (count < 0) {
                if (errno != EAGAIN && errno != EINTR) {
                    // Read error: the adapter is gone.
                    if (session->stopFlag.load() == 0)
                        session->RecordFailure(SerialFailure::Step::Read, errno);
                    break;
                }
                count = 0;
            }
        }
        // Without this the thread would spin on a device that keeps reporting a hang-up.
        if (count == 0 && hungUp) {
            if (session->stopFlag.load() == 0)
                session->RecordFailure(SerialFailure::Step::Read, EIO);
            break;
        }

        p->data = buffer;
        p->dataLength = count;
        DataComingProcess(p);
        if (session->PauseUnlessStopped(kReadPauseMs))
            break;
    }
}

void Device_Info_Response_Call_Back(void* userData, uint8_t firstByte)
{
    CommClass* session = static_cast<CommClass*>(userData);
    DataComingProcess_Param* p = session->parser.get();
    session->registeredFlag.store(1);
    if (p->instanceNumber == 0)
        p->instanceNumber = TakeDeviceInstanceNumber();
    const int64_t id = static_cast<int64_t>(p->deviceId);
    session->deviceId.store(id);
    session->deviceClass.store(p->deviceClass);
    if (session->sink != nullptr)
        session->sink->reg_Device_Info_Call_Back(p->reserved, static_cast<unsigned int>(p->instanceNumber), id,
                                                 firstByte, p->modelCode, p->functionBits);
}

void Orientation_Info_Call_Back(void* userData, uint8_t direction)
{
    static_cast<CommClass*>(userData)->TakeDirection(direction);
}

void CommClass::TakeDirection(uint8_t direction)
{
    if (direction == 0)
        return;
    if (!IsDirectionCode(direction)) {
        // Nothing turns and the last direction stands; said once per code.
        if (!undefinedCodesLogged.test(direction)) {
            undefinedCodesLogged.set(direction);
            std::fprintf(stderr, "kvzelmo: the sensor on %s sent direction code %u, which means no direction; ignored\n",
                         GetPortName().c_str(), static_cast<unsigned>(direction));
        }
        return;
    }
    // Kept also before registration: it is the direction the sensor is in.
    currentDirection.store(direction);
    DeliverCurrentDirection();
}

void CommClass::DeliverCurrentDirection()
{
    const int64_t id = deviceId.load();
    const uint8_t direction = currentDirection.load();
    if (id == 0 || direction == 0)
        return;
    if (sink != nullptr)
        sink->orientationChangeNotify(id, direction);
}
