/*
 * A thread of its own polls for cancellation and calls kill at most once, while stop() ends it
 * through a flag guarded by the mutex.
 */
#include "builder/toolchain/cancel_watcher.hpp"

#include "builder/active_cancel.hpp"

#include <chrono>

namespace dm::builder {

CancelWatcher::CancelWatcher(std::function<void()> kill) : kill_(std::move(kill)) {
    thread_ = std::thread([this] { watch(); });
}

CancelWatcher::~CancelWatcher() { stop(); }

void CancelWatcher::stop() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
    }
    wake_.notify_all();
    // A second stop(), such as the destructor's after an explicit one, finds nothing left to join.
    if (thread_.joinable()) thread_.join();
}

void CancelWatcher::watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!finished_) {
        if (cancelRequested()) {
            // The mutex is held during this call, so stop() waits for it, and kill must not call
            // stop() itself.
            kill_();
            return;
        }
        wake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return finished_; });
    }
}

} // namespace dm::builder
