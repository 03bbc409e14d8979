/*
 * Turns a disc's track list into the words and bytes a program reads. The contents table and the
 * session data split the list by area through one helper, which relies on tracks ascending by FAD;
 * the type code looks at the whole disc. The helper's spans point into the caller's track vector
 * and hold only while it is unchanged.
 */
#include "dreamcast/gdrom/console_toc.hpp"

#include <algorithm>
#include <span>
#include <vector>

namespace dm::dreamcast {
namespace {

constexpr std::uint32_t kControlData = 4;
constexpr std::uint32_t kControlAudio = 0;
constexpr std::uint32_t kAdrSubchannelQ = 1;
constexpr std::uint32_t kUnusedTocEntry = 0xFFFFFFFFu;
constexpr std::size_t kFirstTrackWord = 99;
constexpr std::size_t kLastTrackWord = 100;
constexpr std::size_t kLeadOutWord = 101;

// A data track at FAD 150 packs as 0x41000096; the mask keeps an oversized FAD out of the ADR and
// control bits.
std::uint32_t tocWord(bool isData, std::uint32_t low24) {
    const std::uint32_t control = isData ? kControlData : kControlAudio;
    return control << 28 | kAdrSubchannelQ << 24 | (low24 & 0x00FFFFFFu);
}

/// The tracks of one area, contiguous in the TOC's order.
std::span<const DiscTrackInfo> areaTracks(const DiscToc& toc, DiscArea area) {
    const auto highStart = std::find_if(toc.tracks.begin(), toc.tracks.end(), [](const DiscTrackInfo& track) {
        return track.startFad >= kHighDensityStartFad;
    });
    // When this holds, the last track qualifies, so the search above has found one and the high
    // span is not empty.
    const bool gdRom = toc.isGdRom();
    if (area == DiscArea::High) {
        if (!gdRom) return {};
        return {highStart, toc.tracks.end()};
    }
    return {toc.tracks.begin(), gdRom ? highStart : toc.tracks.end()};
}

} // namespace

std::optional<ConsoleToc> consoleToc(const DiscToc& toc, DiscArea area) {
    const std::span<const DiscTrackInfo> tracks = areaTracks(toc, area);
    if (tracks.empty()) return std::nullopt;
    ConsoleToc out;
    out.fill(kUnusedTocEntry);
    for (const DiscTrackInfo& track : tracks) {
        // Numbers 1 to 99 fill words 0 to 98; the bound, also the index of the first track word,
        // keeps a stray number off the three words after them.
        if (track.number >= 1 && track.number <= kFirstTrackWord) out[track.number - 1] = tocWord(track.isData, track.startFad);
    }
    out[kFirstTrackWord] = tocWord(tracks.front().isData, tracks.front().number << 16);
    out[kLastTrackWord] = tocWord(tracks.back().isData, tracks.back().number << 16);
    // The low area of a GD-ROM ends where its own last track does, not at
    // the disc's lead-out.
    const bool lastArea = &tracks.back() == &toc.tracks.back();
    // The lead-out is marked as data even after an audio track.
    out[kLeadOutWord] = tocWord(true, lastArea ? toc.leadOutFad : tracks.back().endFad());
    return out;
}

std::array<std::uint8_t, 6> sessionInfo(const DiscToc& toc, std::uint32_t session, std::uint8_t driveStatus) {
    std::array<std::uint8_t, 6> out{};
    out[0] = driveStatus;
    std::vector<std::span<const DiscTrackInfo>> sessions;
    for (DiscArea area : {DiscArea::Low, DiscArea::High}) {
        const std::span<const DiscTrackInfo> tracks = areaTracks(toc, area);
        // An area without tracks is left out, so a CD's whole list is session 1, and a session
        // past the count leaves number and FAD at 0.
        if (!tracks.empty()) sessions.push_back(tracks);
    }
    std::uint32_t countOrTrack = 0;
    std::uint32_t fad = 0;
    if (session == 0) {
        countOrTrack = static_cast<std::uint32_t>(sessions.size());
        fad = toc.leadOutFad;
    } else if (session <= sessions.size()) {
        countOrTrack = sessions[session - 1].front().number;
        fad = sessions[session - 1].front().startFad;
    }
    out[2] = static_cast<std::uint8_t>(countOrTrack);
    out[3] = static_cast<std::uint8_t>(fad >> 16);
    out[4] = static_cast<std::uint8_t>(fad >> 8);
    out[5] = static_cast<std::uint8_t>(fad);
    return out;
}

std::uint32_t discTypeCode(const Disc& disc) {
    constexpr std::uint32_t kGdRom = 0x80;
    constexpr std::uint32_t kCdRomXa = 0x20;
    constexpr std::uint32_t kAudioOrNone = 0x00;
    // Tested first, as a GD-ROM with data tracks would also match the check below.
    if (disc.isGdRom()) return kGdRom;
    const auto& tracks = disc.toc().tracks;
    const bool anyData = std::any_of(tracks.begin(), tracks.end(), [](const DiscTrackInfo& track) { return track.isData; });
    return anyData ? kCdRomXa : kAudioOrNone;
}

} // namespace dm::dreamcast
