// One conversation with one serial device that may be a sensor: asks it for
// its identity, registers it with the owner, forwards its directions.
// Three threads per running session: control (identity requests and the 20 s
// give-up), send (queued packets) and receive (bytes into the parser).
#pragma once

#include <atomic>
#include <bitset>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "protocol/parser.h"
#include "serial/sensor_event_sink.h"
#include "serial/serial_failure.h"

// One queued packet: the sync byte followed by the packet.
struct CachedToBeSendDataItem {
    uint8_t length = 0;                 // bytes to write, sync byte included
    std::unique_ptr<uint8_t[]> buffer;  // length bytes
    int32_t writtenOffset = 0;          // bytes already written
};

class CommClass {
public:
    explicit CommClass(SensorEventSink* sink = nullptr);
    // Stops the threads, waits for them (they are woken, so this is quick)
    // and releases the device. Never from one of the session's own threads,
    // such as inside a sink callback.
    ~CommClass();

    CommClass(const CommClass&) = delete;
    CommClass& operator=(const CommClass&) = delete;

    // 1 when the session runs (also when it already did), -1 when the device
    // could not be opened or set up, or the session was already stopped.
    // After a failed open or set-up (LastFailure says which) the session may
    // be opened again.
    int Open(const std::string& portName, int baud);
    // Asks the threads to stop and lets go of the device at once (its
    // descriptor then points at /dev/null until the threads have ended), so
    // that another program may open it right away. A stopped session never
    // runs again.
    void Close();

    // Queues one packet behind the sync byte; the oldest is dropped beyond
    // three. Result 1, or 0 for a null or empty packet or one longer than 254
    // bytes (its length with the sync byte must fit in 8 bits).
    int SendData(const uint8_t* data, int length);
    void GetDeviceInfoRequest();

    // Hands the sensor's current direction (the last one it reported) to the
    // sink once more, soon and from the receive thread: for an owner that
    // could not act on it when it came, as the sensor had no monitor yet.
    // Does nothing before the sensor registered and reported a direction.
    void RepeatDirection();

    bool IsUnPlugedIn() const { return false; }
    // True once the session was asked to stop, by Close or by its own 20 s give-up.
    bool IsStopped() const { return stopFlag.load() != 0; }
    bool IsRegistered() const { return registeredFlag.load() != 0; }
    // False once the receive thread has ended (stop request, unplugged device).
    bool IsReceiving() const { return receiving.load() != 0; }
    long long GetDeviceId() const { return deviceId.load(); }
    // Device class of the last accepted reply (it does not travel through the sink).
    uint8_t GetDeviceClass() const { return deviceClass.load(); }
    std::string GetPortName() const;
    // The first failure that refused or ended the session: a failed open or
    // line set-up, a read or write error, or no identity within 20 s. A stop
    // asked for by Close is no failure. Step None while nothing failed.
    SerialFailure LastFailure() const;

    // Wall clock (CLOCK_REALTIME) in milliseconds since the epoch.
    static int64_t GetCurrentTime_us();

    // Copies of the packets waiting in the send queue, oldest first.
    std::vector<std::vector<uint8_t>> QueuedPacketsForTest() const;
    // Session threads that have not ended yet.
    int RunningThreadsForTest() const { return liveThreads.load(); }

private:
    friend void Device_Info_Response_Call_Back(void* userData, uint8_t firstByte);
    friend void Orientation_Info_Call_Back(void* userData, uint8_t direction);

    using ItemPtr = std::unique_ptr<CachedToBeSendDataItem>;
    struct ThreadExit {  // calls ThreadEnded when a thread function leaves
        CommClass* session;
        ~ThreadExit() { session->ThreadEnded(); }
    };
    struct ParserDeleter {
        void operator()(DataComingProcess_Param* p) const;
    };

    static void ControlThread(CommClass* session);
    static void SendThread(CommClass* session);
    static void RecvThread(CommClass* session);

    ItemPtr get_send_task();
    void RequestStop();
    // Waits up to ms for a stop request; true when the session is stopping.
    bool PauseUnlessStopped(int ms) const;
    void ThreadEnded();
    void ReleaseDevice();
    void LetGoOfDevice();
    void RecordFailure(SerialFailure::Step step, int error);
    // Receive thread: a direction the sensor reported, or the current one again.
    void TakeDirection(uint8_t direction);
    void DeliverCurrentDirection();

    std::deque<ItemPtr> sendQueue;
    std::condition_variable queueNotEmpty;
    mutable std::mutex queueMutex;

    std::atomic<int32_t> descriptor{0};  // 0: none, -1: open failed
    std::atomic<int32_t> openedFlag{0};
    std::atomic<int32_t> stopFlag{0};
    std::atomic<int32_t> registeredFlag{0};
    std::atomic<int64_t> deviceId{0};
    std::atomic<uint8_t> deviceClass{0};
    std::atomic<int32_t> receiving{0};
    std::atomic<uint8_t> currentDirection{0};  // last direction code 1..4 reported; 0 none yet
    std::bitset<256> undefinedCodesLogged;     // receive thread only

    mutable std::mutex nameMutex;
    std::string portName;
    SerialFailure failure;  // guarded by nameMutex

    ItemPtr currentItem;  // touched by the send thread only
    std::unique_ptr<DataComingProcess_Param, ParserDeleter> parser;
    std::thread threadIds[3];  // control, send, receive

    SensorEventSink* const sink;
    // The device stays open until the last thread has ended, then the last one closes it.
    std::atomic<int32_t> ownedFd{-1};
    std::mutex deviceMutex;    // orders letting go of the device with closing it
    bool deviceLetGo = false;  // guarded by deviceMutex
    std::atomic<int32_t> liveThreads{0};
    int wakeFd = -1;    // eventfd, readable once a stop was requested
    int repeatFd = -1;  // eventfd, readable while a repeat of the direction is wanted
    bool started = false;
};

// Parser callbacks; userData is the session.
void Device_Info_Response_Call_Back(void* userData, uint8_t firstByte);
void Orientation_Info_Call_Back(void* userData, uint8_t direction);
