#pragma once

#include "builder/disc/disc_platform.hpp"
#include "builder/disc/disc_source.hpp"

#include <filesystem>
#include <vector>

namespace dm::builder {

/// One track of a GDI image, with its track file held open.
struct GdiTrack {
    std::uint32_t number = 0;
    std::uint32_t startFad = 0;
    std::uint32_t sectorCount = 0;
    bool isData = false;
    std::uint32_t sectorSize = 0;  ///< 2352 (raw, user data 16 bytes in) or 2048
    std::uint64_t fileOffset = 0;  ///< where the first sector begins in the file
    SharedReadFile file;
};

/// A GD-ROM image in the GDI form: a text table of tracks, each in a file
/// of its own beside the table. The constructor checks the whole table and
/// opens every track file, so a GdiDisc that exists can always be read.
class GdiDisc final : public DiscSource {
public:
    /// Throws std::runtime_error with "invalid GDI track count",
    /// "... descriptor", "... name", "... file" or "... extent".
    explicit GdiDisc(const std::filesystem::path& gdiPath);

    std::vector<TocEntry> toc() const override;
    ReadResult read(std::uint32_t fad, std::uint32_t count, std::span<std::byte> buffer) override;
    /// "gdi:" and the table's file name, without its folder.
    std::string describe() const override;

    const std::vector<GdiTrack>& tracks() const { return tracks_; }

private:
    const GdiTrack* dataTrackAt(std::uint32_t fad) const;
    /// Reads sectors that all lie in one track; returns how many arrived.
    std::uint32_t readRun(const GdiTrack& track, std::uint32_t fad, std::uint32_t count, std::byte* out);

    std::filesystem::path path_;
    std::vector<GdiTrack> tracks_;
    std::vector<std::byte> raw_; // raw sectors of one run, user data picked out
};

} // namespace dm::builder
