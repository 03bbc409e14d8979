#pragma once
// A disc laid out as a GD-ROM is, held in memory: the low-density area's
// data and audio tracks, the high-density data track, and the sectors a
// test puts there (the rest of a track reads as zeros).
#include "dreamcast/gdrom/disc.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <string>

namespace dm::dreamcast::test {

inline constexpr std::uint32_t kPrimaryVolumeFad = kHighDensityStartFad + 16;

class MemoryDisc final : public Disc {
public:
    using Sector = std::array<std::uint8_t, kUserDataBytes>;

    /// The GD-ROM layout: 1 data at 150, 2 audio at 600, 3 data at 45150.
    static DiscToc gdRomToc() {
        DiscToc toc;
        toc.tracks = {{1, 150, 300, true}, {2, 600, 1500, false}, {3, kHighDensityStartFad, 5000, true}};
        toc.leadOutFad = kHighDensityStartFad + 5000;
        return toc;
    }

    explicit MemoryDisc(DiscToc toc = gdRomToc()) : toc_(std::move(toc)) {}

    const DiscToc& toc() const override { return toc_; }
    bool read(std::uint32_t fad, std::span<std::uint8_t, kUserDataBytes> out) const override {
        if (toc_.trackAt(fad) == nullptr) return false;
        const auto found = sectors_.find(fad);
        if (found == sectors_.end()) {
            std::fill(out.begin(), out.end(), std::uint8_t{0});
        } else {
            std::copy(found->second.begin(), found->second.end(), out.begin());
        }
        return true;
    }

    bool readAudio(std::uint32_t fad, std::span<std::uint8_t, kRawSectorBytes> out) const override {
        const auto found = audio_.find(fad);
        if (found == audio_.end()) return false;
        std::copy(found->second.begin(), found->second.end(), out.begin());
        return true;
    }
    /// An audio sector whose samples all are `left` and `right`.
    void putAudio(std::uint32_t fad, std::int16_t left, std::int16_t right) {
        std::array<std::uint8_t, kRawSectorBytes>& sector = audio_[fad];
        for (std::size_t i = 0; i < sector.size(); i += 4) {
            const auto l = static_cast<std::uint16_t>(left);
            const auto r = static_cast<std::uint16_t>(right);
            sector[i] = static_cast<std::uint8_t>(l);
            sector[i + 1] = static_cast<std::uint8_t>(l >> 8);
            sector[i + 2] = static_cast<std::uint8_t>(r);
            sector[i + 3] = static_cast<std::uint8_t>(r >> 8);
        }
    }

    /// A sector whose bytes start with `text` and go on counting from `seed`.
    void put(std::uint32_t fad, const std::string& text, std::uint8_t seed) {
        Sector& sector = sectors_[fad];
        for (std::size_t i = 0; i < sector.size(); ++i) sector[i] = static_cast<std::uint8_t>(seed + i);
        std::memcpy(sector.data(), text.data(), text.size());
    }
    const Sector& sector(std::uint32_t fad) const { return sectors_.at(fad); }

private:
    DiscToc toc_;
    std::map<std::uint32_t, Sector> sectors_;
    std::map<std::uint32_t, std::array<std::uint8_t, kRawSectorBytes>> audio_;
};

} // namespace dm::dreamcast::test
