#pragma once
// Where the game's time goes, for the benchmark: translated code, rendering
// (present), waiting for the frame tick, and the other system calls.
#include <chrono>
#include <cstdint>
#include <string>

namespace dm::game {

class FrameStats {
public:
    using Clock = std::chrono::steady_clock;

    FrameStats() : start_(Clock::now()) {}

    void addRendering(Clock::duration d) { rendering_ += d; }
    void addWaiting(Clock::duration d) { waiting_ += d; }
    /// Time inside a system call, rendering and waiting included.
    void addSystemCall(Clock::duration d) { systemCalls_ += d; }
    void countFrame() { ++frames_; }
    std::uint64_t frames() const { return frames_; }

    /// The summary line: frames, frames per second and the time per frame
    /// of each share since the object was made.
    std::string summary() const;

private:
    Clock::time_point start_;
    Clock::duration rendering_{};
    Clock::duration waiting_{};
    Clock::duration systemCalls_{};
    std::uint64_t frames_ = 0;
};

} // namespace dm::game
