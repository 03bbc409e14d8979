#pragma once
// The disc's music as the game plays it: each audio track the builder copied
// into data/audio as trackNN.raw, its sectors of 2352 bytes one after the
// other, as the disc holds them.
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>

namespace dm::game {

inline constexpr std::size_t kAudioSectorBytes = 2352;

class DiscAudio {
public:
    /// `folder` is data/audio; it may be missing (a disc without music, or a
    /// game built before its music was copied): then every sector is silent.
    explicit DiscAudio(std::filesystem::path folder) : folder_(std::move(folder)) {}

    /// Sector `sector` of audio track `track` into `out`; false when the
    /// folder holds nothing for it.
    bool read(std::uint32_t track, std::uint32_t sector, std::array<std::uint8_t, kAudioSectorBytes>& out) const;

private:
    std::filesystem::path folder_;
    /// The track read last, kept open: a play reads its sectors in turn.
    mutable std::ifstream open_;
    mutable std::uint32_t openTrack_ = 0;
};

} // namespace dm::game
