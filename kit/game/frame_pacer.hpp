#pragma once
// The game's 60 Hz clock: present returns at the next 1/60 s tick.
#include <chrono>

namespace dm::game {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kTick = std::chrono::nanoseconds(1'000'000'000 / 60);

    FramePacer() : next_(Clock::now() + kTick) {}

    /// Sleeps until the next tick, or until a stop is requested, and returns
    /// how long it slept. A game that fell more than a few ticks behind
    /// starts a fresh schedule instead of racing through the missed ticks.
    Clock::duration waitForTick();

private:
    Clock::time_point next_;
};

} // namespace dm::game
