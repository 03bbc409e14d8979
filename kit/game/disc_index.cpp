/*
 * Parses the disc index from bytes into tracks, files and sectors, and answers lookups on the
 * result. A cursor hands out fields in file order and throws at the first one that does not fit,
 * so the sections must be read in the order they were written. Tracks come before sectors for a
 * second reason: the first high-density data track decides which sector is kept as the bootstrap.
 * bootFileName later takes the boot file's name from that copy.
 */
#include "game/disc_index.hpp"

#include "game/disc_paths.hpp"
#include "game/fault.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace dm::game {
namespace {

// Three 32-bit fields and one byte for the data flag: 3 * 4 + 1.
constexpr std::size_t kTrackRecord = 13;
constexpr std::size_t kSectorRecord = 4 + kSectorBytes;
constexpr std::uint32_t kMaxTracks = 99;
constexpr std::size_t kBootNameOffset = 96;
constexpr std::size_t kBootNameLength = 16;

/// A path from the file as the message shows it: control bytes as \xNN, so
/// that the message stays one line whatever the damage, and cut short.
std::string shown(const std::string& path) {
    constexpr std::size_t kShownBytes = 64;
    std::string out;
    for (std::size_t i = 0; i < path.size() && i < kShownBytes; ++i) {
        const auto byte = static_cast<unsigned char>(path[i]);
        // Quotes and backslashes are escaped too, because the message puts the path in quotes and
        // a backslash starts an escape. Bytes from 0x80 up pass unchanged.
        if (byte >= 0x20 && byte != 0x7F && byte != '\\' && byte != '"') {
            out += path[i];
            continue;
        }
        // An escape takes four characters and the terminator; a line feed becomes \x0A.
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(byte));
        out += escaped;
    }
    if (path.size() > kShownBytes) out += "...";
    return out;
}

/// Disc file systems have no control characters in names; one here would
/// end up in the player's terminal through a message.
bool hasControlByte(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

[[noreturn]] void malformed(const std::string& what) {
    throw GameFault("data/disc.index is malformed: " + what);
}

/// Reads little-endian fields in order; running past the end is malformed.
class Fields {
public:
    explicit Fields(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

    const std::uint8_t* take(std::size_t size, const char* what) {
        // position_ never passes the end, so the subtraction cannot wrap. Adding size to position_
        // instead could.
        if (bytes_.size() - position_ < size) malformed(std::string("it ends inside ") + what);
        const std::uint8_t* p = bytes_.data() + position_;
        position_ += size;
        return p;
    }
    std::uint32_t u32(const char* what) {
        const std::uint8_t* p = take(4, what);
        // The top byte is cast before its shift, since as an int a value of 0x80 or more would run
        // into the sign bit. Bytes 78 56 34 12 give 0x12345678.
        return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    }
    std::uint16_t u16(const char* what) {
        const std::uint8_t* p = take(2, what);
        return static_cast<std::uint16_t>(p[0] | p[1] << 8);
    }
    /// A count of records of at least `recordSize` bytes each must fit in
    /// what is left, so a damaged count cannot ask for gigabytes.
    std::uint32_t count(std::size_t recordSize, const char* what) {
        const std::uint32_t n = u32(what);
        // Dividing avoids a product that could overflow a 32-bit size_t. With 130 bytes left, at
        // most 10 track records of 13 bytes are accepted.
        if (n > (bytes_.size() - position_) / recordSize) malformed(std::string("its ") + what + " is too large");
        return n;
    }
    bool atEnd() const { return position_ == bytes_.size(); }

private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t position_ = 0;
};

void readTracks(Fields& in, DiscIndex& index) {
    const std::uint32_t count = in.count(kTrackRecord, "track count");
    if (count == 0 || count > kMaxTracks) malformed("it lists " + std::to_string(count) + " tracks");
    for (std::uint32_t i = 0; i < count; ++i) {
        DiscTrack track;
        track.number = in.u32("a track record");
        track.startFad = in.u32("a track record");
        track.sectorCount = in.u32("a track record");
        track.isData = *in.take(1, "a track record") != 0;
        index.tracks.push_back(track);
    }
}

void readFiles(Fields& in, DiscIndex& index) {
    // The smallest file record: two 32-bit fields and a 16-bit path length, before any path bytes.
    const std::uint32_t count = in.count(10, "file count");
    for (std::uint32_t i = 0; i < count; ++i) {
        DiscEntry entry;
        entry.startFad = in.u32("a file record");
        entry.size = in.u32("a file record");
        const std::uint16_t length = in.u16("a file record");
        const std::uint8_t* path = in.take(length, "a file path");
        entry.path.assign(reinterpret_cast<const char*>(path), length);
        // A path length of 0 passes take but is refused here, as an empty path. The path goes
        // through shown because it may hold the very bytes that got it refused.
        if (!isSafeDiscPath(entry.path) || hasControlByte(entry.path)) malformed("unsafe file path \"" + shown(entry.path) + "\"");
        index.files.push_back(std::move(entry));
    }
}

/// Walks the sector records, keeping every one and, apart, the bootstrap's
/// first sector.
void readSectors(Fields& in, DiscIndex& index) {
    // Needs index.tracks filled. The pointer stays valid because the track list does not change
    // during this walk; when it is null, bootstrap stays empty.
    const DiscTrack* highDensity = firstHighDensityDataTrack(index);
    const std::uint32_t count = in.count(kSectorRecord, "sector count");
    index.sectors.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        CapturedSector sector;
        sector.fad = in.u32("a sector record");
        // Equal addresses are refused as well as falling ones; findCapturedSector's binary search
        // relies on this order.
        if (i > 0 && sector.fad <= index.sectors.back().fad) malformed("its sectors are not in ascending order");
        std::memcpy(sector.data.data(), in.take(kSectorBytes, "a sector record"), kSectorBytes);
        if (highDensity != nullptr && sector.fad == highDensity->startFad) index.bootstrap = sector.data;
        index.sectors.push_back(sector);
    }
}

} // namespace

const DiscTrack* firstHighDensityDataTrack(const DiscIndex& index) {
    // First in the order of the index, which need not be the lowest track number or address.
    for (const DiscTrack& track : index.tracks) {
        if (track.isData && track.startFad >= kHighDensityFad) return &track;
    }
    return nullptr;
}

DiscIndex parseDiscIndex(const std::vector<std::uint8_t>& bytes) {
    Fields in(bytes);
    // take checks the length first, so a file under 8 bytes is reported as malformed before the
    // comparison reads it.
    if (std::memcmp(in.take(8, "the header"), "DMDISC01", 8) != 0) malformed("it does not start with DMDISC01");
    DiscIndex index;
    readTracks(in, index);
    readFiles(in, index);
    readSectors(in, index);
    if (!in.atEnd()) malformed("bytes follow its last section");
    return index;
}

DiscIndex readDiscIndex(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw GameFault("data/disc.index is missing");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw GameFault("data/disc.index cannot be read");
    return parseDiscIndex(bytes);
}

const CapturedSector* findCapturedSector(const std::vector<CapturedSector>& sectors, std::uint32_t fad) {
    const auto found = std::lower_bound(sectors.begin(), sectors.end(), fad,
                                        [](const CapturedSector& sector, std::uint32_t wanted) { return sector.fad < wanted; });
    // lower_bound gives the first sector at or after fad, so equality must be checked: with 10 and
    // 20 captured, 15 lands on 20 and returns null.
    return found != sectors.end() && found->fad == fad ? &*found : nullptr;
}

std::string bootFileName(const DiscIndex& index) {
    // Tested before the bootstrap, which is also empty in this case, so that the message names the
    // real cause.
    if (firstHighDensityDataTrack(index) == nullptr) throw GameFault("the disc has no high-density data track");
    if (!index.bootstrap) throw GameFault("data/disc.index holds no bootstrap sector");
    std::string name(reinterpret_cast<const char*>(index.bootstrap->data()) + kBootNameOffset, kBootNameLength);
    // For a name of spaces only, npos + 1 wraps to 0 and everything is erased, which the next
    // check reports.
    name.erase(name.find_last_not_of(' ') + 1);
    if (name.empty()) throw GameFault("the disc's bootstrap names no boot file");
    // Zero bytes count as control bytes, so a name padded with them instead of spaces is refused.
    if (hasControlByte(name)) throw GameFault("the boot file name in the disc's bootstrap is not text");
    return name;
}

} // namespace dm::game
