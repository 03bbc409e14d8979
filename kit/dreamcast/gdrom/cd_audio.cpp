/*
 * Plays a range of disc sectors as 16-bit stereo. play() sets the range and rewinds, then each
 * fill() copies samples from the one buffered sector, calling load() whenever loaded_ is false.
 * The position is kept between calls, so a request need not match sector bounds.
 */
#include "dreamcast/gdrom/cd_audio.hpp"

#include <algorithm>

namespace dm::dreamcast {

void CdAudio::play(std::uint32_t startFad, std::uint32_t endFad, unsigned repeats) {
    startFad_ = startFad;
    endFad_ = endFad;
    position_ = startFad;
    repeats_ = std::min(repeats, kForever);
    loaded_ = false;
    sample_ = 0;
    ended_ = false;
    // The end is exclusive: 100 to 102 plays 100 and 101, and an empty range stays idle.
    state_ = startFad < endFad ? State::Playing : State::Idle;
}

void CdAudio::pause() {
    if (state_ == State::Playing) state_ = State::Paused;
}

void CdAudio::resume() {
    // A range that ran out also sits in Paused; ended_ keeps it from restarting until play().
    if (state_ == State::Paused && !ended_) state_ = State::Playing;
}

void CdAudio::stop() { state_ = State::Idle; }

/// The sector at position_, as the disc gives it: silence for what is not audio.
void CdAudio::load() {
    const DiscTrackInfo* track = disc_.toc().trackAt(position_);
    const std::span<std::uint8_t, kRawSectorBytes> out(sector_);
    if (track == nullptr || track->isData || !disc_.readAudio(position_, out)) sector_.fill(0);
    loaded_ = true;
}

void CdAudio::fill(std::int16_t* stereo, std::size_t frames) {
    std::size_t done = 0;
    while (done < frames && state_ == State::Playing) {
        if (!loaded_) load();
        const std::size_t take = std::min<std::size_t>(frames - done, kSamplesPerSector - sample_);
        for (std::size_t i = 0; i < take * 2; ++i) {
            const std::size_t at = (std::size_t{sample_} * 2 + i) * 2;
            stereo[done * 2 + i] = static_cast<std::int16_t>(sector_[at] | sector_[at + 1] << 8);
        }
        done += take;
        sample_ += static_cast<std::uint32_t>(take);
        // The request is met with samples left over, so the sector stays loaded for the next call.
        if (sample_ < kSamplesPerSector) break;
        // The sector is over: on to the next, or round again, or done.
        sample_ = 0;
        loaded_ = false;
        if (position_ + 1 < endFad_) {
            ++position_;
        } else if (repeats_ != 0) {
            // Repeats come on top of the first pass: 2 plays the range three times.
            if (repeats_ != kForever) --repeats_;
            position_ = startFad_;
        } else {
            state_ = State::Paused;
            ended_ = true;
        }
    }
    std::fill(stereo + done * 2, stereo + frames * 2, std::int16_t{0});
}

} // namespace dm::dreamcast
