/*
 * Answers sector reads by frame address from several sources. Construction builds the table of
 * contents and a sorted list of the sectors that files cover; read then consults the tracks, the
 * captured sectors and that list in turn, leaving zeros where none has data. readAudio starts from
 * the same tracks but takes its bytes from the music folder.
 */
#include "game/disc_image.hpp"

#include <algorithm>
#include <cstring>

namespace dm::game {
namespace {

dreamcast::DiscToc tocOf(const DiscIndex& index) {
    dreamcast::DiscToc toc;
    for (const DiscTrack& track : index.tracks) {
        toc.tracks.push_back({track.number, track.startFad, track.sectorCount, track.isData});
    }
    std::sort(toc.tracks.begin(), toc.tracks.end(),
              [](const dreamcast::DiscTrackInfo& a, const dreamcast::DiscTrackInfo& b) { return a.number < b.number; });
    // The furthest end counts, which need not be that of the highest track number.
    for (const dreamcast::DiscTrackInfo& track : toc.tracks) toc.leadOutFad = std::max(toc.leadOutFad, track.endFad());
    return toc;
}

} // namespace

DiscImage::DiscImage(const DiscIndex& index, const DiscFiles& files, const DiscAudio* music)
    : toc_(tocOf(index)), captured_(index.sectors), files_(files), music_(music) {
    for (const DiscEntry& file : index.files) {
        if (file.size == 0) continue;
        // Rounds up, in 64 bits so that a size near 4 GiB cannot wrap: 2049 bytes take 2 sectors.
        const auto sectors = static_cast<std::uint32_t>((std::uint64_t{file.size} + kSectorBytes - 1) / kSectorBytes);
        spans_.push_back({file.startFad, sectors, file});
    }
    std::sort(spans_.begin(), spans_.end(), [](const FileSpan& a, const FileSpan& b) { return a.startFad < b.startFad; });
    std::uint64_t reach = 0;
    for (const FileSpan& span : spans_) {
        // The running maximum tells fileAt when to stop looking back. Spans 100 to 149 and 110 to
        // 111 both get 150, so a search for 120 fails on the second and goes on to find the first.
        reach = std::max(reach, std::uint64_t{span.startFad} + span.sectorCount);
        reach_.push_back(reach);
    }
}

const DiscImage::FileSpan* DiscImage::fileAt(std::uint32_t fad) const {
    auto after = std::upper_bound(spans_.begin(), spans_.end(), fad,
                                  [](std::uint32_t wanted, const FileSpan& span) { return wanted < span.startFad; });
    // Usually the last file starting at or before `fad` covers it; an earlier
    // one can only where a file encloses others (a disc's padding file).
    for (auto i = static_cast<std::size_t>(after - spans_.begin()); i-- > 0 && reach_[i] > fad;) {
        // startFad is at most fad here, so the difference cannot wrap.
        if (fad - spans_[i].startFad < spans_[i].sectorCount) return &spans_[i];
    }
    return nullptr;
}

bool DiscImage::read(std::uint32_t fad, std::span<std::uint8_t, dreamcast::kUserDataBytes> out) const {
    if (toc_.trackAt(fad) == nullptr) return false;
    // A captured sector wins over a file that covers the same address.
    if (const CapturedSector* captured = findCapturedSector(captured_, fad)) {
        std::memcpy(out.data(), captured->data.data(), out.size());
        return true;
    }
    // A file's last sector holds less than 2048 bytes of it.
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    if (const FileSpan* span = fileAt(fad)) {
        // The product stays below the file's 32-bit size, because fad lies within the span.
        files_.read(span->file, (fad - span->startFad) * static_cast<std::uint32_t>(kSectorBytes), out.data(),
                    static_cast<std::uint32_t>(out.size()));
    }
    return true;
}

bool DiscImage::readAudio(std::uint32_t fad, std::span<std::uint8_t, dreamcast::kRawSectorBytes> out) const {
    const dreamcast::DiscTrackInfo* track = toc_.trackAt(fad);
    if (music_ == nullptr || track == nullptr || track->isData) return false;
    std::array<std::uint8_t, kAudioSectorBytes> sector{};
    // Goes through a local buffer, so `out` stays untouched when the sector cannot be read in
    // full.
    if (!music_->read(track->number, fad - track->startFad, sector)) return false;
    std::memcpy(out.data(), sector.data(), out.size());
    return true;
}

} // namespace dm::game
