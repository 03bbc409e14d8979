#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace dm::builder {

/// Bytes of user data in one sector.
inline constexpr std::uint32_t sectorBytes = 2048;
/// Frame addresses count from LBA 0 plus this many.
inline constexpr std::uint32_t fadOffset = 150;
/// The first frame address of a GD-ROM's high-density area (LBA 45000).
inline constexpr std::uint32_t highDensityFad = 45150;
/// No track may reach past this frame address (24-bit addresses).
inline constexpr std::uint32_t lastFad = 16777215;

/// One entry of a disc's table of contents.
struct TocEntry {
    std::uint32_t number = 0;      ///< track number, 1 for the first track
    std::uint32_t startFad = 0;    ///< FAD of the track's first sector
    std::uint32_t sectorCount = 0; ///< sectors in the track
    bool isData = false;           ///< false for an audio track

    friend bool operator==(const TocEntry&, const TocEntry&) = default;
};

/// The first data track at or above highDensityFad, in table order; null
/// when the table has none.
inline const TocEntry* firstHighDensityDataTrack(const std::vector<TocEntry>& toc) {
    for (const auto& entry : toc) {
        if (entry.isData && entry.startFad >= highDensityFad) return &entry;
    }
    return nullptr;
}

/// The outcome of one read.
struct ReadResult {
    /// 0: every sector delivered; 1: a FAD lies in no data track;
    /// 2: the buffer is too small or a track file cannot be read.
    std::uint32_t status = 0;
    /// Sectors delivered before the read stopped.
    std::uint32_t sectorsRead = 0;
};

inline constexpr std::uint32_t readOk = 0;
inline constexpr std::uint32_t readNotData = 1;
inline constexpr std::uint32_t readFailed = 2;

/// Where every byte read from a disc comes from: 2048-byte sectors by FAD.
class DiscSource {
public:
    virtual ~DiscSource() = default;

    /// The table of contents, in track order.
    virtual std::vector<TocEntry> toc() const = 0;

    /// Reads `count` sectors from `fad` on, sector i at byte i * 2048 of the
    /// buffer. Never throws for a bad address: the status tells.
    virtual ReadResult read(std::uint32_t fad, std::uint32_t count, std::span<std::byte> buffer) = 0;

    /// A short name of the source for messages.
    virtual std::string describe() const = 0;
};

} // namespace dm::builder
