#pragma once
// A console program's sound on its way out: each batch the sound chip makes
// goes to the player's output and, for --record, into the recording, which
// keeps every sample whether the output plays or drops it.
#include "game/audio_out.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dm::game {

class MachineSound {
public:
    /// Silence queued before the first batch, so that the host's uneven
    /// pace (a slow frame, a stall while the machine catches up) does not
    /// empty the device's queue: 100 ms.
    static constexpr std::size_t kLeadFrames = 44100 / 10;
    /// A queue below this has run dry, or nearly (the host stalled longer
    /// than the lead): the lead is queued again. 10 ms.
    static constexpr std::size_t kLowFrames = 44100 / 100;

    /// `output` plays kConsoleAudioFormat.
    MachineSound(AudioOut& output, bool recording) : output_(output), recording_(recording) {}

    /// `frames` left-right pairs.
    void play(const std::int16_t* stereo, std::size_t frames);

    const std::vector<std::int16_t>& recorded() const { return recorded_; }
    /// Pairs the output had no room for (it was half a second ahead: the
    /// machine ran faster than real time).
    std::uint64_t dropped() const { return dropped_; }

private:
    AudioOut& output_;
    bool recording_;
    std::vector<std::int16_t> recorded_;
    std::uint64_t dropped_ = 0;
};

} // namespace dm::game
