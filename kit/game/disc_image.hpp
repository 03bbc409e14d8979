#pragma once
// The installed game's disc as the machine's drive reads it: the sectors the
// builder captured (data/disc.index), the files' sectors from data/files, and
// zeros for the rest of each track (sectors no file or directory uses); the
// audio tracks' sectors from data/audio.
#include "dreamcast/gdrom/disc.hpp"
#include "game/disc_audio.hpp"
#include "game/disc_files.hpp"
#include "game/disc_index.hpp"

#include <vector>

namespace dm::game {

class DiscImage final : public dreamcast::Disc {
public:
    /// Keeps what it needs of `index`; `files` (data/files) and `music`
    /// (data/audio; none: silence) must outlive the image.
    DiscImage(const DiscIndex& index, const DiscFiles& files, const DiscAudio* music = nullptr);

    const dreamcast::DiscToc& toc() const override { return toc_; }
    /// Throws GameFault when a file the index lists cannot be read.
    bool read(std::uint32_t fad, std::span<std::uint8_t, dreamcast::kUserDataBytes> out) const override;
    bool readAudio(std::uint32_t fad, std::span<std::uint8_t, dreamcast::kRawSectorBytes> out) const override;

private:
    /// The sectors a file covers, from its first FAD on.
    struct FileSpan {
        std::uint32_t startFad = 0;
        std::uint32_t sectorCount = 0;
        DiscEntry file;
    };

    const FileSpan* fileAt(std::uint32_t fad) const;

    dreamcast::DiscToc toc_;
    std::vector<CapturedSector> captured_;
    const DiscFiles& files_;
    const DiscAudio* music_;
    std::vector<FileSpan> spans_; ///< ascending start FAD
    /// For each span, the furthest end FAD (one past) of it and those before.
    std::vector<std::uint64_t> reach_;
};

} // namespace dm::game
