#pragma once
// The last resort of a stop request: the game notices a request at its next
// system call, and a game busy in its own code for long makes none. The
// watchdog ends the process when a request has not ended the game within
// its grace time, but never while a system call runs, so that a save being
// written is finished (and renamed into place) first.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace dm::game {

class StopWatchdog {
public:
    /// Watches from now until the object goes, which is when the game has
    /// ended and needs no watching.
    explicit StopWatchdog(std::chrono::milliseconds grace);
    ~StopWatchdog();
    StopWatchdog(const StopWatchdog&) = delete;
    StopWatchdog& operator=(const StopWatchdog&) = delete;

    /// Told by the system call that noticed the request: the game is on its
    /// way out, through its own end, and the watchdog lets it go there.
    void stopping() { stopping_.store(true); }

    /// Held while a system call runs.
    class Call {
    public:
        explicit Call(StopWatchdog& watchdog) : lock_(watchdog.callMutex_) {}

    private:
        std::lock_guard<std::mutex> lock_;
    };

private:
    void watch();
    /// Waits up to `time` for the game's end; true when it came.
    bool endedWithin(std::chrono::steady_clock::duration time);

    std::chrono::milliseconds grace_;
    /// Held by a system call, and by the watchdog as it ends the process.
    std::mutex callMutex_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    bool ended_ = false;
    std::thread thread_;
};

} // namespace dm::game
