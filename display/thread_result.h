#pragma once
// A value computed on a thread of its own while the caller goes on. Get()
// waits by joining the thread: a join orders the thread's writes before the
// caller's reads in a way every race checker sees, which std::future's
// futex wait inside libstdc++ does not.
#include <functional>
#include <optional>
#include <thread>
#include <utility>

template <typename T>
class ThreadResult {
public:
    explicit ThreadResult(std::function<T()> compute)
        : thread_([this, compute = std::move(compute)] { value_ = compute(); }) {}
    ~ThreadResult() {
        if (thread_.joinable())
            thread_.join();
    }
    ThreadResult(const ThreadResult&) = delete;
    ThreadResult& operator=(const ThreadResult&) = delete;

    // Waits for the value; call once.
    T Get() {
        if (thread_.joinable())
            thread_.join();
        return std::move(*value_);
    }

private:
    std::optional<T> value_;  // before thread_: set by the thread it starts
    std::thread thread_;
};
