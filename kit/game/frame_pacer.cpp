#include "game/frame_pacer.hpp"

#include <thread>

namespace dm::game {

FramePacer::Clock::duration FramePacer::waitForTick() {
    const Clock::time_point now = Clock::now();
    if (now > next_ + 4 * kTick) {
        next_ = now + kTick;
        return {};
    }
    if (now < next_) std::this_thread::sleep_until(next_);
    next_ += kTick;
    return Clock::now() - now;
}

} // namespace dm::game
