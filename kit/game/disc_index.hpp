#pragma once
// The game's reader of data/disc.index, the file the builder writes beside
// the disc's files: the table of contents, the file list and the captured
// sectors (those that describe the disc: the low-density data track, the
// bootstrap area and the file system's own sectors).
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace dm::game {

/// The first frame address of the high-density area, where the bootstrap
/// sectors and the file system of the game's track begin.
inline constexpr std::uint32_t kHighDensityFad = 45150;
inline constexpr std::size_t kSectorBytes = 2048;

struct DiscTrack {
    std::uint32_t number = 0;
    std::uint32_t startFad = 0;
    std::uint32_t sectorCount = 0;
    bool isData = false;
};

struct DiscEntry {
    std::string path; ///< from the disc's root, '/'-separated, as on the disc
    std::uint32_t startFad = 0;
    std::uint32_t size = 0;
};

/// A sector the builder copied from the disc, with its 2048 bytes of user data.
struct CapturedSector {
    std::uint32_t fad = 0;
    std::array<std::uint8_t, kSectorBytes> data{};
};

struct DiscIndex {
    std::vector<DiscTrack> tracks;
    std::vector<DiscEntry> files;
    /// Every captured sector, in ascending FAD order (the file's own order,
    /// which the reader checks).
    std::vector<CapturedSector> sectors;
    /// The first sector of the first high-density data track, when the file
    /// captured it.
    std::optional<std::array<std::uint8_t, kSectorBytes>> bootstrap;
};

/// Reads and checks a "DMDISC01" file. Throws GameFault "data/disc.index is
/// missing" or "data/disc.index is malformed: <what>".
DiscIndex readDiscIndex(const std::filesystem::path& file);

/// The same from the file's bytes (the reader above, without the file).
DiscIndex parseDiscIndex(const std::vector<std::uint8_t>& bytes);

/// The sector at `fad` among captured ones in ascending order (an index's
/// `sectors`), or null when none is there.
const CapturedSector* findCapturedSector(const std::vector<CapturedSector>& sectors, std::uint32_t fad);

/// The first data track of the high-density area (the game's), or null.
const DiscTrack* firstHighDensityDataTrack(const DiscIndex& index);

/// The boot file's name: bytes 96 to 111 of the bootstrap, trailing spaces
/// cut. Throws GameFault when the index has no high-density data track or
/// did not capture its first sector.
std::string bootFileName(const DiscIndex& index);

} // namespace dm::game
