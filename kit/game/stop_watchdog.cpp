#include "game/stop_watchdog.hpp"

#include "game/stop_request.hpp"

#include <cstdio>
#include <cstdlib>

namespace dm::game {
namespace {

/// How often the watchdog looks for a request: signal handlers cannot wake it.
constexpr auto kLookEvery = std::chrono::milliseconds(50);

} // namespace

StopWatchdog::StopWatchdog(std::chrono::milliseconds grace) : grace_(grace), thread_([this] { watch(); }) {}

StopWatchdog::~StopWatchdog() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ended_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

bool StopWatchdog::endedWithin(std::chrono::steady_clock::duration time) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, time, [this] { return ended_; });
}

void StopWatchdog::watch() {
    while (!stopRequested()) {
        if (endedWithin(kLookEvery)) return;
    }
    if (endedWithin(grace_)) return;
    // Once a system call in progress has returned the game is in its own
    // code, and no call can start: nothing is half done that the player
    // would miss.
    const std::lock_guard<std::mutex> noCall(callMutex_);
    std::fprintf(stderr, "Duskmere: ended by %s (the game did not stop by itself)\n", stopReason().c_str());
    std::fflush(stderr);
    std::_Exit(stopExitCode());
}

} // namespace dm::game
