#pragma once
// The sound chip's 4-bit ADPCM (Yamaha's): each nibble, low one first, moves
// the last sample by a multiple of the step size, which the nibble then
// grows or shrinks. A channel starts a sample at value 0 and step 127.
#include <algorithm>
#include <cstdint>

namespace dm::dreamcast {

struct AdpcmState {
    static constexpr std::int32_t kFirstStep = 127;
    static constexpr std::int32_t kLeastStep = 127;
    static constexpr std::int32_t kMostStep = 24576;

    std::int32_t value = 0;
    std::int32_t step = kFirstStep;

    /// Decodes one nibble: the next sample.
    std::int32_t decode(unsigned nibble) {
        // The step's change for magnitudes 0 to 7, in 256ths.
        static constexpr std::int32_t kScale[8] = {230, 230, 230, 230, 307, 409, 512, 614};
        const unsigned magnitude = nibble & 7u;
        const std::int32_t delta = step * static_cast<std::int32_t>(2 * magnitude + 1) / 8;
        value = std::clamp(value + ((nibble & 8u) ? -delta : delta), -32768, 32767);
        step = std::clamp(step * kScale[magnitude] / 256, kLeastStep, kMostStep);
        return value;
    }
};

} // namespace dm::dreamcast
