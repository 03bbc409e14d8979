#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace dm::game {

/// Scales samples in place to volumePercent (0..100) of their level.
inline void applyVolume(std::int16_t* samples, std::size_t count, int volumePercent) {
    if (volumePercent >= 100) return;
    const int percent = std::max(volumePercent, 0);
    for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<std::int16_t>(samples[i] * percent / 100);
}

} // namespace dm::game
