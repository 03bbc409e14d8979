#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace dm::builder {

/// Watches the active cancel flag while one child runs: every 100 ms it looks
/// at the flag and, once the flag is set, calls `kill` a single time and stops
/// watching. stop() (or the destructor) ends the watch at once instead of
/// waiting out the current 100 ms, so a short child costs no extra time.
class CancelWatcher {
public:
    explicit CancelWatcher(std::function<void()> kill);
    ~CancelWatcher();

    CancelWatcher(const CancelWatcher&) = delete;
    CancelWatcher& operator=(const CancelWatcher&) = delete;

    /// Sets the finished flag and joins the thread; `kill` is not called after.
    void stop();

private:
    void watch();

    std::function<void()> kill_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool finished_ = false;
    std::thread thread_;
};

} // namespace dm::builder
