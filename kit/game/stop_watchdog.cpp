#include "game/stop_watchdog.hpp"

#include "game/stop_request.hpp"

#include <cstdio>
#include <cstdlib>

namespace dm::game {
namespace {

/// How often the watchdog looks for a request: signal handlers cannot wake it.
constexpr auto kWatchEvery = std::chrono::milliseconds(50);
/// How long a game that noticed the request may take to end.
constexpr auto kEndingGrace = std::chrono::seconds(5);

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
        if (endedWithin(kWatchEvery)) return;
    }
    if (endedWithin(grace_)) return;
    // Once a system call in progress has returned the game is in its own
    // code, and no call can start: nothing is half done that the player
    // would miss.
    std::unique_lock<std::mutex> noCall(callMutex_);
    if (stopping_.load()) {
        // The call that ran past the grace time noticed the request: the
        // game ends by itself, unless its own end hangs.
        noCall.unlock();
        if (endedWithin(kEndingGrace)) return;
        noCall.lock();
    }
    std::fprintf(stderr, "Duskmere: ended by %s (the game did not stop by itself)\n", stopReason().c_str());
    std::fflush(stderr);
    std::_Exit(stopExitCode());
}

} // namespace dm::game
