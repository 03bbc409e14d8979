/*
 * Opens a disc image, keeps its table of contents and serves sector reads from it, turning
 * failures into exceptions. Reading needs a successful open() first.
 */
#include "builder/disc/disc_drive.hpp"

#include "builder/disc/gdi_disc.hpp"

#include <stdexcept>

namespace dm::builder {

void DiscDrive::open(const std::filesystem::path& gdiPath) {
    if (commandPending_) throw std::logic_error("disc command pending");
    auto disc = std::make_unique<GdiDisc>(gdiPath);
    if (commandPending_) throw std::logic_error("disc command pending");
    auto entries = disc->toc();
    // The members change only after everything that can throw, so a failed open leaves the old
    // disc and table paired.
    owned_ = std::move(disc);
    current_ = owned_.get();
    toc_ = std::move(entries);
}

std::uint32_t DiscDrive::highDensityStart() const {
    const TocEntry* track = firstHighDensityDataTrack(toc_);
    if (track == nullptr) throw std::runtime_error("no high-density data track");
    return track->startFad;
}

void DiscDrive::readSectors(std::uint32_t fad, std::uint32_t count, std::byte* buffer) {
    if (current_ == nullptr) throw std::runtime_error("no disc");
    // Widening count before multiplying avoids a 32-bit overflow where size_t is larger.
    const std::span<std::byte> span(buffer, std::size_t{count} * sectorBytes);
    if (current_->read(fad, count, span).status != readOk)
        throw std::runtime_error("sector outside the data tracks");
}

} // namespace dm::builder
