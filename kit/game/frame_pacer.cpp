#include "game/frame_pacer.hpp"

#include "game/stop_request.hpp"

namespace dm::game {

FramePacer::Clock::duration FramePacer::waitForTick() {
    const Clock::time_point now = Clock::now();
    if (now > next_ + 4 * kTick) {
        next_ = now + kTick;
        return {};
    }
    // A stop request cuts the wait short: the game ends at once.
    if (now < next_ && sleepUntilStopRequested(next_)) return Clock::now() - now;
    next_ += kTick;
    return Clock::now() - now;
}

} // namespace dm::game
