/*
 * Splits the time since construction into shares that add up to the total and prints each as an
 * average per frame.
 */
#include "game/frame_stats.hpp"

#include <cstdio>

namespace dm::game {
namespace {

double milliseconds(FrameStats::Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

std::string FrameStats::summary() const {
    const Clock::duration total = Clock::now() - start_;
    const Clock::duration translated = total - systemCalls_;
    // With 100 ms in total, 40 in system calls, 10 of them rendering and 25 waiting, translated
    // code gets 60 and the other calls 5.
    const Clock::duration other = systemCalls_ - rendering_ - waiting_;
    // Without frames the divisor is 1, so the shares print as plain totals.
    const double frames = frames_ == 0 ? 1.0 : static_cast<double>(frames_);
    const double seconds = milliseconds(total) / 1000.0;
    char text[320];
    std::snprintf(text, sizeof text,
                  "stats: %llu frames in %.3f s, %.1f frames/s; per frame: translated code %.3f ms, "
                  "rendering %.3f ms, waiting %.3f ms, other system calls %.3f ms",
                  static_cast<unsigned long long>(frames_), seconds,
                  seconds > 0 ? static_cast<double>(frames_) / seconds : 0.0, milliseconds(translated) / frames,
                  milliseconds(rendering_) / frames, milliseconds(waiting_) / frames, milliseconds(other) / frames);
    return text;
}

} // namespace dm::game
