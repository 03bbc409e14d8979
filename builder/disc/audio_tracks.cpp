/*
 * Walks the disc's track table, skips data tracks and streams each audio track through one shared
 * buffer into a raw file of its own. The sector size is checked before the folder or file is made,
 * so a disc without audio tracks creates nothing. A failure throws at once, and nothing here
 * removes the tracks copied before it.
 */
#include "builder/disc/audio_tracks.hpp"

#include "builder/file_output.hpp"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace dm::builder {
namespace {

constexpr std::uint32_t kAudioSectorBytes = 2352;
constexpr std::size_t kCopyBytes = std::size_t{kAudioSectorBytes} * 512; // about 1.2 MB a read

} // namespace

std::string audioTrackFileName(std::uint32_t number) {
    char name[32];
    // Pads to at least two digits: 2 gives track02.raw, 100 gives track100.raw.
    std::snprintf(name, sizeof name, "track%02u.raw", static_cast<unsigned>(number));
    return name;
}

std::size_t extractAudioTracks(const GdiDisc& disc, const std::filesystem::path& folder) {
    std::size_t copied = 0;
    std::vector<std::byte> buffer(kCopyBytes);
    for (const GdiTrack& track : disc.tracks()) {
        if (track.isData) continue;
        const std::string number = std::to_string(track.number);
        if (track.sectorSize != kAudioSectorBytes) {
            throw std::runtime_error("audio track " + number + " is not in 2352-byte sectors");
        }
        std::filesystem::create_directories(folder);
        OutputFile out(folder / audioTrackFileName(track.number));
        // Widened before multiplying, since 1826092 sectors or more would overflow 32 bits.
        std::uint64_t left = std::uint64_t{track.sectorCount} * kAudioSectorBytes;
        std::uint64_t at = track.fileOffset;
        while (left != 0) {
            // The last piece may be shorter: 600 sectors are read as 512 and then 88.
            const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
            if (track.file.readAt(at, buffer.data(), want) != want) {
                throw std::runtime_error("cannot read audio track " + number + " from the disc");
            }
            out.write(buffer.data(), want);
            left -= want;
            at += want;
        }
        out.close();
        ++copied;
    }
    return copied;
}

} // namespace dm::builder
