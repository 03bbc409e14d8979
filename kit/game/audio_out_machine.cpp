/*
 * Records each batch first, fills a nearly dry output with silence, then queues the batch and
 * counts the pairs that were refused.
 */
#include "game/audio_out_machine.hpp"

#include <optional>

namespace dm::game {

void MachineSound::play(const std::int16_t* stereo, std::size_t frames) {
    const std::size_t values = frames * 2;
    if (recording_) recorded_.insert(recorded_.end(), stereo, stereo + values);
    const std::optional<std::size_t> queued = output_.queued();
    if (queued && *queued < kLowFrames * 2) {
        // Brings the queue up to 8820 values: with 200 left, 8620 zeros go in.
        const std::vector<std::int16_t> lead(kLeadFrames * 2 - *queued, 0);
        output_.queue(lead.data(), lead.size());
    }
    const std::size_t taken = output_.queue(stereo, values);
    dropped_ += (values - taken) / 2;
}

} // namespace dm::game
