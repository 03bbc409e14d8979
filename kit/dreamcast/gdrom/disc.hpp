#pragma once
// The disc in the drive as the machine sees it: its table of contents and
// the user data of its sectors, addressed by frame address (FAD: 75 a
// second, the first track of a disc starting at 150). The host decides
// where the bytes come from (kit/game/disc_image.hpp); the drive's services
// (gdrom_services.hpp) only ask.
#include <cstdint>
#include <span>
#include <vector>

namespace dm::dreamcast {

/// User data bytes of a data sector (mode 1, or mode 2 form 1).
inline constexpr std::uint32_t kUserDataBytes = 2048;
/// Bytes of a whole sector: what an audio sector holds.
inline constexpr std::uint32_t kRawSectorBytes = 2352;
/// Where a GD-ROM's high-density area begins; a disc with a track from
/// here on is a GD-ROM, the tracks below make its low-density area.
inline constexpr std::uint32_t kHighDensityStartFad = 45150;

struct DiscTrackInfo {
    std::uint32_t number = 0; ///< 1 to 99
    std::uint32_t startFad = 0;
    std::uint32_t sectorCount = 0;
    bool isData = false;

    std::uint32_t endFad() const { return startFad + sectorCount; } ///< one past the last sector
};

/// Tracks in ascending number and FAD; none when the drive holds no disc.
struct DiscToc {
    std::vector<DiscTrackInfo> tracks;
    std::uint32_t leadOutFad = 0; ///< one past the disc's last sector

    bool isGdRom() const { return !tracks.empty() && tracks.back().startFad >= kHighDensityStartFad; }
    /// The track holding `fad`, or null.
    const DiscTrackInfo* trackAt(std::uint32_t fad) const {
        for (const DiscTrackInfo& track : tracks) {
            if (fad >= track.startFad && fad < track.endFad()) return &track;
        }
        return nullptr;
    }
};

class Disc {
public:
    virtual ~Disc() = default;

    virtual const DiscToc& toc() const = 0;
    /// Fills `out` with the sector's user data. False outside every track;
    /// a sector inside a track that the disc's owner holds nothing for
    /// reads as zeros.
    virtual bool read(std::uint32_t fad, std::span<std::uint8_t, kUserDataBytes> out) const = 0;
    /// Fills `out` with the 2352 bytes of an audio sector (16-bit stereo
    /// samples). False when the disc's owner holds nothing for it: it plays
    /// as silence.
    virtual bool readAudio(std::uint32_t, std::span<std::uint8_t, kRawSectorBytes>) const { return false; }

    bool present() const { return !toc().tracks.empty(); }
    bool isGdRom() const { return toc().isGdRom(); }
};

/// The empty drive: no tracks, every read refused.
class NoDisc final : public Disc {
public:
    const DiscToc& toc() const override { return toc_; }
    bool read(std::uint32_t, std::span<std::uint8_t, kUserDataBytes>) const override { return false; }

private:
    DiscToc toc_;
};

} // namespace dm::dreamcast
