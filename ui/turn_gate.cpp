/*
 * A pass waits under the mutex for busy_ to clear, waking every 50 ms to re-check the closing flag
 * and the deadline. It takes the gate only if the gate is free at that point. Its destructor frees
 * the gate and wakes one waiter.
 */
#include "ui/turn_gate.h"

namespace {
// How often a waiting turn looks at the closing-down flag.
constexpr std::chrono::milliseconds kClosingCheck(50);
}  // namespace

TurnGate::Pass::Pass(TurnGate& gate, std::chrono::milliseconds bound, const std::atomic<bool>& closing)
    : gate_(gate) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    std::unique_lock<std::mutex> lock(gate_.mutex_);
    while (gate_.busy_ && !closing && std::chrono::steady_clock::now() < deadline)
        gate_.free_.wait_for(lock, kClosingCheck);
    // Also reached on timeout or closing; entering only when free keeps busy_ owned by a single
    // pass.
    if (!gate_.busy_) {
        gate_.busy_ = true;
        entered_ = true;
    }
}

TurnGate::Pass::~Pass() {
    if (!entered_)
        return;
    {
        std::lock_guard<std::mutex> lock(gate_.mutex_);
        gate_.busy_ = false;
    }
    gate_.free_.notify_one();
}
