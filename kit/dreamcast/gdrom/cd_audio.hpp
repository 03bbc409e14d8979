#pragma once
// The drive's audio output: the sectors of a CD-DA track played at the
// disc's own rate, 75 a second, each 588 stereo samples of 16 bits (little
// endian, left first), which is 44,100 samples a second: the sound chip
// takes them, sample for sample, at its external input. What lies between
// the start and the end of a play that is not audio (a data track, the gap
// before the high-density area) plays as silence, as a drive mutes it.
#include "dreamcast/gdrom/disc.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

namespace dm::dreamcast {

class CdAudio {
public:
    /// Stereo samples in one sector.
    static constexpr std::uint32_t kSamplesPerSector = kRawSectorBytes / 4;
    /// A play's repeat count that never runs out.
    static constexpr unsigned kForever = 15;

    enum class State { Idle, Playing, Paused };

    /// The disc must outlive the output.
    explicit CdAudio(const Disc& disc) : disc_(disc) {}

    /// Plays the sectors from `startFad` up to (not including) `endFad`, and
    /// then `repeats` times again (kForever: until stopped). An empty range
    /// plays nothing.
    void play(std::uint32_t startFad, std::uint32_t endFad, unsigned repeats);
    /// Holds the play where it is; resume() goes on from there.
    void pause();
    void resume();
    /// Ends the play; the position stays where it was.
    void stop();

    State state() const { return state_; }
    /// The sector playing now, or the last one played.
    std::uint32_t position() const { return position_; }
    unsigned repeatsLeft() const { return repeats_; }
    /// The last play ran to its end (and was not started again since).
    bool ended() const { return ended_; }

    /// The next `frames` stereo samples (left and right interleaved); zeros
    /// unless playing. A play that reaches its end pauses there.
    void fill(std::int16_t* stereo, std::size_t frames);

private:
    void load();

    const Disc& disc_;
    State state_ = State::Idle;
    std::uint32_t startFad_ = 0;
    std::uint32_t endFad_ = 0;
    std::uint32_t position_ = 150;
    unsigned repeats_ = 0;
    std::uint32_t sample_ = kSamplesPerSector; ///< next sample of the loaded sector
    bool loaded_ = false;
    bool ended_ = false; ///< the play ran to its end: nothing to resume
    std::array<std::uint8_t, kRawSectorBytes> sector_{};
};

} // namespace dm::dreamcast
