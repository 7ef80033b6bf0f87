#pragma once
// Lets one monitor turn run at a time: each turn lays out the desk it finds,
// so two at once would undo each other's moves. Waiting is bounded, and
// gives up when the program closes down, so a hung tool never holds the
// other sensors back for good.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

class TurnGate {
public:
    // Held for one turn; a pass that waited in vain holds nothing and the
    // turn goes ahead on the desk as it is (the hung turn changed nothing).
    class Pass {
    public:
        Pass(TurnGate& gate, std::chrono::milliseconds bound, const std::atomic<bool>& closing);
        ~Pass();
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        bool Entered() const { return entered_; }

    private:
        TurnGate& gate_;
        bool entered_ = false;
    };

private:
    std::mutex mutex_;
    std::condition_variable free_;
    bool busy_ = false;
};
