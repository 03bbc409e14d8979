#pragma once

#include "builder/disc/disc_source.hpp"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <vector>

namespace dm::builder {

/// The drive through which the edition check reads: it owns the open disc,
/// keeps a copy of its table of contents and turns failed reads into
/// messages.
class DiscDrive {
public:
    /// Makes a GdiDisc of the table the drive's disc. The GdiDisc's errors
    /// pass through and the previous disc stays; "disc command pending"
    /// (std::logic_error) while a command is pending.
    void open(const std::filesystem::path& gdiPath);

    /// The first FAD of the first data track at or above FAD 45150;
    /// "no high-density data track" when there is none.
    std::uint32_t highDensityStart() const;

    /// Reads `count` sectors into `buffer`, which holds count * 2048 bytes.
    /// Throws "no disc" or "sector outside the data tracks".
    void readSectors(std::uint32_t fad, std::uint32_t count, std::byte* buffer);

    const std::vector<TocEntry>& toc() const { return toc_; }

private:
    std::unique_ptr<DiscSource> owned_;
    DiscSource* current_ = nullptr;
    std::vector<TocEntry> toc_;
    bool commandPending_ = false;
};

} // namespace dm::builder
