/*
 * Parses a GDI table, opens and checks each track file, and then serves 2048-byte sectors by frame
 * address. The constructor reads one descriptor at a time and hands it to openTrack together with
 * the track before it, which keeps the tracks ascending and free of overlap. read splits a request
 * into runs that stay within one track, and readRun fetches each run, dropping the headers and
 * correction bytes of raw sectors. Raw runs pass through the member buffer raw_, so two reads on
 * one object must not overlap in time.
 */
#include "builder/disc/gdi_disc.hpp"

#include "builder/port/text_encoding.hpp"

#include <algorithm>
#include <cstring>
#include <istream>
#include <stdexcept>
#include <string>

namespace dm::builder {
namespace {

constexpr std::uint32_t rawSectorBytes = 2352;
constexpr std::uint32_t rawUserDataOffset = 16;
// 16777215 - 150 = 16777065, the highest LBA whose frame address still fits the limit.
constexpr std::uint64_t lastLba = lastFad - fadOffset;
// Caps one raw read, and with it raw_, at 64 * 2352 = 150528 bytes.
constexpr std::uint32_t runSectors = 64;

[[noreturn]] void fail(const char* what) { throw std::runtime_error(what); }

/// A file name: a quoted string (backslash makes the next character
/// literal) or one whitespace-free word. Sets failbit when it is missing
/// or its quote is never closed.
void readName(std::istream& in, std::string& name) {
    in >> std::ws;
    if (in.peek() != '"') {
        in >> name;
        return;
    }
    in.get();
    name.clear();
    for (;;) {
        const int c = in.get();
        if (c == std::char_traits<char>::eof()) return; // eof and failbit are set
        if (c == '"') return;
        // The character after a backslash is taken as it is, so an escaped quote does not end the
        // name.
        if (c == '\\') {
            const int literal = in.get();
            if (literal == std::char_traits<char>::eof()) return;
            name += static_cast<char>(literal);
        } else {
            name += static_cast<char>(c);
        }
    }
}

// Separators and colons are refused on every platform, so a name cannot lead out of the table's
// folder or to another drive.
bool isBareFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("\\/:") == std::string::npos;
}

struct Descriptor {
    std::uint32_t number = 0;
    std::uint64_t lba = 0;
    std::uint32_t type = 0;
    std::uint32_t sectorSize = 0;
    std::string name;
    std::uint64_t offset = 0;
};

// Checks the descriptor's fields before touching the file system, then derives the sector count
// from the file size, as the table does not state it. The order of the checks decides which
// message a table with several errors gets.
GdiTrack openTrack(const Descriptor& d, std::uint32_t position, const std::filesystem::path& folder,
                   const GdiTrack* previous) {
    if (d.number != position || d.lba > lastLba || (d.type != 0 && d.type != 4))
        fail("invalid GDI track descriptor");
    if (d.sectorSize != rawSectorBytes && d.sectorSize != sectorBytes) fail("invalid GDI track descriptor");
    if (!isBareFileName(d.name)) fail("invalid GDI track name");

    GdiTrack track;
    track.file = SharedReadFile(folder / port::pathFromUtf8(d.name));
    std::uint64_t size = 0;
    // An offset below the size keeps the subtraction for extent from wrapping. Together with the
    // whole-sector check it also means that an accepted track has at least one sector.
    if (!track.file.isOpen() || !track.file.size(size) || d.offset >= size) fail("invalid GDI track file");

    track.number = d.number;
    track.startFad = static_cast<std::uint32_t>(d.lba + fadOffset);
    track.isData = d.type == 4;
    track.sectorSize = d.sectorSize;
    track.fileOffset = d.offset;
    const std::uint64_t extent = size - d.offset;
    if (extent % d.sectorSize != 0) fail("invalid GDI track extent");
    const std::uint64_t sectors = extent / d.sectorSize;
    // Compared by subtraction to avoid overflow: LBA 16777062 starts at FAD 16777212, which leaves
    // room for 3 sectors.
    if (sectors > lastFad - track.startFad) fail("invalid GDI track extent");
    track.sectorCount = static_cast<std::uint32_t>(sectors);
    // Gaps between tracks are allowed, overlaps are not; a track may start exactly where the
    // previous one ends.
    if (previous != nullptr && track.startFad < previous->startFad + previous->sectorCount)
        fail("invalid GDI track extent");
    return track;
}

} // namespace

GdiDisc::GdiDisc(const std::filesystem::path& gdiPath) : path_(gdiPath) {
    const SharedReadFile table(gdiPath);
    SharedReadBuf buffer(table);
    std::istream in(&buffer);
    std::uint32_t count = 0;
    // A table that cannot be opened is reported as a count error too.
    if (!table.isOpen() || !(in >> count) || count < 1 || count > 99) fail("invalid GDI track count");

    const auto folder = gdiPath.parent_path();
    tracks_.reserve(count);
    for (std::uint32_t position = 1; position <= count; ++position) {
        Descriptor d;
        in >> d.number >> d.lba >> d.type >> d.sectorSize;
        readName(in, d.name);
        in >> d.offset;
        // A failed extraction makes the later ones fail as well, so one check covers all six
        // fields.
        if (!in) fail("invalid GDI track descriptor");
        tracks_.push_back(openTrack(d, position, folder, tracks_.empty() ? nullptr : &tracks_.back()));
    }
}

std::vector<TocEntry> GdiDisc::toc() const {
    std::vector<TocEntry> entries;
    entries.reserve(tracks_.size());
    for (const auto& t : tracks_) entries.push_back({t.number, t.startFad, t.sectorCount, t.isData});
    return entries;
}

std::string GdiDisc::describe() const { return "gdi:" + port::pathUtf8(path_.filename()); }

const GdiTrack* GdiDisc::dataTrackAt(std::uint32_t fad) const {
    for (const auto& t : tracks_) {
        // startFad <= fad must be tested first, or the unsigned difference would wrap.
        if (t.isData && t.startFad <= fad && fad - t.startFad < t.sectorCount) return &t;
    }
    return nullptr;
}

std::uint32_t GdiDisc::readRun(const GdiTrack& track, std::uint32_t fad, std::uint32_t count, std::byte* out) {
    // For a raw track starting at FAD 45150 with offset 0, FAD 45151 gives 2352; adding the 16
    // header bytes later makes 2368.
    const std::uint64_t first = track.fileOffset + std::uint64_t{fad - track.startFad} * track.sectorSize;
    if (track.sectorSize == sectorBytes) {
        const std::size_t got = track.file.readAt(first, out, std::size_t{count} * sectorBytes);
        return static_cast<std::uint32_t>(got / sectorBytes);
    }
    // One read from the first sector's user data to the last one's end; the
    // headers and correction bytes between them are skipped when copying.
    const std::size_t span = std::size_t{count - 1} * rawSectorBytes + sectorBytes;
    raw_.resize(std::size_t{runSectors} * rawSectorBytes);
    const std::size_t got = track.file.readAt(first + rawUserDataOffset, raw_.data(), span);
    std::uint32_t whole = 0;
    // A sector counts once its user data is complete, even if the correction bytes after it are
    // missing.
    while (whole < count && std::size_t{whole} * rawSectorBytes + sectorBytes <= got) {
        std::memcpy(out + std::size_t{whole} * sectorBytes, raw_.data() + std::size_t{whole} * rawSectorBytes,
                    sectorBytes);
        ++whole;
    }
    return whole;
}

ReadResult GdiDisc::read(std::uint32_t fad, std::uint32_t count, std::span<std::byte> buffer) {
    ReadResult result;
    // Dividing the buffer size avoids an overflow that multiplying count could cause on a 32-bit
    // size_t.
    if (buffer.size() / sectorBytes < count) {
        result.status = readFailed;
        return result;
    }
    while (result.sectorsRead < count) {
        // The 64-bit sum keeps an address near the top of the 32-bit range from wrapping round to
        // a low, valid one.
        const std::uint64_t at = std::uint64_t{fad} + result.sectorsRead;
        const GdiTrack* track = at <= lastFad ? dataTrackAt(static_cast<std::uint32_t>(at)) : nullptr;
        if (track == nullptr) {
            result.status = readNotData;
            return result;
        }
        const auto here = static_cast<std::uint32_t>(at);
        const std::uint32_t inTrack = track->sectorCount - (here - track->startFad);
        // A track of 100 sectors read whole takes two runs, 64 and then 36. A run also ends with
        // its track, so the next round looks up the track anew.
        const std::uint32_t run = std::min({count - result.sectorsRead, inTrack, runSectors});
        const std::uint32_t got =
            readRun(*track, here, run, buffer.data() + std::size_t{result.sectorsRead} * sectorBytes);
        result.sectorsRead += got;
        // Whole sectors that arrived before the failure are already counted in sectorsRead.
        if (got < run) {
            result.status = readFailed;
            return result;
        }
    }
    return result;
}

} // namespace dm::builder
