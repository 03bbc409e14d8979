/*
 * Reads raw audio sectors from per-track files, keeping one stream open across calls so that
 * sectors of the same track need no reopening.
 */
#include "game/disc_audio.hpp"

#include <cstdio>

namespace dm::game {

bool DiscAudio::read(std::uint32_t track, std::uint32_t sector, std::array<std::uint8_t, kAudioSectorBytes>& out) const {
    if (track != openTrack_ || !open_.is_open()) {
        open_.close();
        openTrack_ = track;
        char name[32];
        std::snprintf(name, sizeof name, "track%02u.raw", static_cast<unsigned>(track));
        open_.open(folder_ / name, std::ios::binary);
        if (!open_.is_open()) return false;
    }
    // A short read leaves the fail flag set, and seekg would then fail too.
    open_.clear();
    open_.seekg(static_cast<std::streamoff>(std::uint64_t{sector} * kAudioSectorBytes));
    open_.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return open_.gcount() == static_cast<std::streamsize>(out.size());
}

} // namespace dm::game
