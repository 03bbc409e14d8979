/*
 * Parses the ISO 9660 volume in a disc's high-density area, by two routes over shared record
 * parsing. readBootFile goes through a DiscDrive and looks at the root directory alone, while
 * buildDiscIndex goes through a DiscSource, walks the whole tree and keeps the sectors it reads.
 * The resulting DiscIndex is what extractDiscFiles needs to copy the files out. Locations on the
 * disc are volume blocks and become FADs through fadOf. Malformed structures and failed reads are
 * reported as std::runtime_error.
 */
#include "builder/disc/iso9660.hpp"

#include "builder/disc/disc_platform.hpp"
#include "builder/file_output.hpp"
#include "builder/port/text_encoding.hpp"

#include <algorithm>
#include <cstring>
#include <set>
#include <stdexcept>

namespace dm::builder {
namespace {

constexpr std::uint32_t transferSectors = 64;
constexpr std::uint32_t firstDescriptor = 16;
// Exclusive bound: descriptors are looked for at offsets 16 to 63 from the start of the track.
constexpr std::uint32_t descriptorLimit = 64;
// The root has depth 0, so sixteen nested folders below it are accepted and a seventeenth is not.
constexpr std::uint32_t maximumDepth = 16;
// The fixed part takes 33 bytes, and an identifier has at least one.
constexpr std::size_t minimumRecord = 34;

// Assembled byte by byte, so neither the alignment of p nor the byte order of the host matters.
std::uint32_t le32(const std::byte* p) {
    return std::to_integer<std::uint32_t>(p[0]) | std::to_integer<std::uint32_t>(p[1]) << 8 |
           std::to_integer<std::uint32_t>(p[2]) << 16 | std::to_integer<std::uint32_t>(p[3]) << 24;
}

std::uint32_t be32(const std::byte* p) {
    return std::to_integer<std::uint32_t>(p[3]) | std::to_integer<std::uint32_t>(p[2]) << 8 |
           std::to_integer<std::uint32_t>(p[1]) << 16 | std::to_integer<std::uint32_t>(p[0]) << 24;
}

std::uint8_t byteAt(const std::byte* p, std::size_t i) { return std::to_integer<std::uint8_t>(p[i]); }

// Byte 0, the descriptor type, is left out of the comparison; callers that care about it check it
// themselves.
bool hasStandardIdentifier(const std::byte* sector) { return std::memcmp(sector + 1, "CD001", 5) == 0; }

// Rounds up: 0 bytes need 0 sectors, 2048 need 1 and 2049 need 2. The 64-bit type keeps the
// addition from wrapping for lengths near 4 GiB.
std::uint64_t sectorsFor(std::uint64_t bytes) { return (bytes + sectorBytes - 1) / sectorBytes; }

// Widened before the addition, so a block number near the 32-bit limit gives a FAD above lastFad
// instead of wrapping to a low one.
std::uint64_t fadOf(std::uint32_t block) { return std::uint64_t{block} + fadOffset; }

/// Reads whole sectors through the drive in runs, growing the buffer as it
/// goes, so a length that no disc holds fails at its first missing sector
/// instead of allocating it all.
std::vector<std::byte> readThroughDrive(DiscDrive& drive, std::uint64_t fad, std::uint64_t count) {
    std::vector<std::byte> data;
    for (std::uint64_t done = 0; done < count;) {
        const auto run = static_cast<std::uint32_t>(std::min<std::uint64_t>(count - done, transferSectors));
        // Tests the last sector of the run before the FAD is narrowed to 32 bits. run is at least
        // 1 inside the loop, so the subtraction cannot underflow.
        if (fad + done + run - 1 > lastFad) throw std::runtime_error("sector outside the data tracks");
        data.resize((done + run) * sectorBytes);
        drive.readSectors(static_cast<std::uint32_t>(fad + done), run, data.data() + done * sectorBytes);
        done += run;
    }
    return data;
}

/// One directory record, checked to lie inside the directory's buffer.
struct Record {
    std::uint32_t extent = 0;
    std::uint32_t length = 0;
    bool isDirectory = false;
    // Points into the directory's buffer, so it must not be used after that buffer is gone.
    std::string_view identifier;
};

/// Walks the records of a directory: a zero length byte moves on to the
/// next sector. Calls visit(record) for each; records that do not fit or
/// are shorter than the fixed part are refused.
template <typename Visit>
void forEachRecord(const std::vector<std::byte>& data, std::uint32_t length, Visit visit) {
    std::uint64_t offset = 0;
    // Both callers size data as whole sectors covering length, so an offset below length also lies
    // inside data.
    while (offset < length) {
        const std::uint8_t recordLength = byteAt(data.data(), offset);
        if (recordLength == 0) {
            // At offset 2010 this gives 2048. At exactly 2048 it gives 4096, so an empty sector is
            // skipped whole and the loop still advances.
            offset = (offset / sectorBytes + 1) * sectorBytes;
            continue;
        }
        const std::byte* record = data.data() + offset;
        offset += recordLength;
        const std::size_t idLength = recordLength >= minimumRecord ? byteAt(record, 32) : 0;
        // offset is already the end of this record here, and it is held against the buffer, not
        // against length. A 34-byte record has room for one identifier byte; two would need 35 and
        // are refused.
        if (offset > data.size() || recordLength < minimumRecord || 33 + idLength > recordLength)
            throw std::runtime_error("invalid ISO 9660 directory record");
        Record r;
        r.extent = le32(record + 2);
        r.length = le32(record + 10);
        r.isDirectory = (byteAt(record, 25) & 2) != 0;
        r.identifier = std::string_view(reinterpret_cast<const char*>(record + 33), idLength);
        // The visitor returns false to end the walk early.
        if (!visit(r)) return;
    }
}

// Changes ASCII letters only, whatever the locale; other bytes pass through as they are.
std::string upper(std::string_view text) {
    std::string out(text);
    for (auto& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

std::string_view withoutVersion(std::string_view identifier) {
    // Without a ';' find gives npos, and substr then returns the whole identifier.
    return identifier.substr(0, identifier.find(';'));
}

/// Reads one sector into the index's captured sectors and returns it there.
const Sector& capture(DiscSource& source, DiscIndex& index, std::uint64_t fad) {
    // Read into a local first, so a failed read leaves no entry in the index.
    Sector sector{};
    const bool addressable = fad <= lastFad;
    if (!addressable || source.read(static_cast<std::uint32_t>(fad), 1, sector).status != readOk)
        throw std::runtime_error("cannot read disc sector " + std::to_string(fad));
    // A sector captured twice simply overwrites its entry. The returned reference stays valid
    // during later captures because std::map does not move its elements.
    return index.sectors[static_cast<std::uint32_t>(fad)] = sector;
}

/// One walk of a directory tree. A file system is a tree, so a directory
/// reached a second time is a loop or a cross-link, which would make the
/// walk endless or exponentially long; it is refused.
struct Walk {
    DiscSource& source;
    DiscIndex& index;
    std::set<std::uint32_t> directories;
};

} // namespace

BootFile readBootFile(DiscDrive& drive) {
    const std::uint32_t start = drive.highDensityStart();
    BootFile boot;
    boot.bootstrap = readThroughDrive(drive, start, bootstrapSectors);
    std::string name(reinterpret_cast<const char*>(boot.bootstrap.data()) + 96, 16);
    // For a field of nothing but spaces find_last_not_of returns npos, and npos + 1 is 0, so the
    // name becomes empty.
    name.erase(name.find_last_not_of(' ') + 1);
    boot.name = name;

    const auto descriptor = readThroughDrive(drive, std::uint64_t{start} + firstDescriptor, 1);
    if (!hasStandardIdentifier(descriptor.data())) throw std::runtime_error("no ISO 9660 volume on the disc");
    // The root's directory record is embedded at byte 156 of the descriptor, so its extent is at
    // 156 + 2 and its length at 156 + 10.
    const std::uint32_t rootExtent = le32(descriptor.data() + 158);
    const std::uint32_t rootLength = le32(descriptor.data() + 166);
    const auto root = readThroughDrive(drive, fadOf(rootExtent), sectorsFor(rootLength));

    const std::string wanted = upper(boot.name);
    bool found = false;
    Record match;
    forEachRecord(root, rootLength, [&](const Record& r) {
        if (r.isDirectory || upper(withoutVersion(r.identifier)) != wanted) return true;
        // The first name that matches ends the search even when that file is empty, and an empty
        // one counts as not found.
        found = r.length != 0;
        match = r;
        return false;
    });
    if (!found) throw std::runtime_error("boot file not found: " + boot.name);
    boot.bytes = readThroughDrive(drive, fadOf(match.extent), sectorsFor(match.length));
    // The drive delivers whole sectors; this cuts the padding. A file of 2049 bytes arrives as
    // 4096.
    boot.bytes.resize(match.length);
    return boot;
}

namespace {

void scanTree(Walk& walk, std::uint32_t extent, std::uint32_t length, const std::string& prefix,
              std::uint32_t depth) {
    if (depth > maximumDepth) throw std::runtime_error("ISO 9660 directory tree too deep");
    // An empty directory has no records to follow and cannot form a loop, so it may share its
    // extent with another.
    if (length != 0 && !walk.directories.insert(extent).second)
        throw std::runtime_error("invalid ISO 9660 directory record");
    std::vector<std::byte> data;
    const std::uint64_t count = sectorsFor(length);
    for (std::uint64_t i = 0; i < count; ++i) {
        const Sector& sector = capture(walk.source, walk.index, fadOf(extent) + i);
        data.insert(data.end(), sector.begin(), sector.end());
    }
    forEachRecord(data, length, [&](const Record& r) {
        // The one-byte identifiers 0 and 1 stand for the directory itself and its parent.
        // Following them would meet the loop check on a valid disc.
        if (r.identifier.size() == 1 && (r.identifier[0] == '\0' || r.identifier[0] == '\1')) return true;
        std::string name(withoutVersion(r.identifier));
        // "A.;1" and "A;1" both become "A". One dot is removed, so ".." turns into "." and is
        // refused below.
        if (!name.empty() && name.back() == '.') name.pop_back();
        const std::string path = prefix.empty() ? name : prefix + "/" + name;
        // Checked before descending, so the prefix handed to a deeper level has already passed. An
        // empty name fails here too.
        if (!isSafeDiscPath(path)) throw std::runtime_error("unsafe path on the disc: " + path);
        if (r.isDirectory) {
            scanTree(walk, r.extent, r.length, path, depth + 1);
        } else {
            walk.index.files.push_back({path, static_cast<std::uint32_t>(fadOf(r.extent)), r.length});
        }
        return true;
    });
}

} // namespace

void scanDirectory(DiscSource& source, DiscIndex& index, std::uint32_t extent, std::uint32_t length,
                   const std::string& prefix, std::uint32_t depth) {
    // The set of visited directories starts empty on each call, so loops are detected within one
    // call and not across several. The files are appended in walk order; sorting is left to
    // buildDiscIndex.
    Walk walk{source, index, {}};
    scanTree(walk, extent, length, prefix, depth);
}

DiscIndex buildDiscIndex(DiscSource& source) {
    DiscIndex index;
    index.toc = source.toc();
    for (const auto& entry : index.toc) {
        // Data tracks of the low-density area are captured whole; audio tracks are not captured.
        if (!entry.isData || entry.startFad >= highDensityFad) continue;
        for (std::uint64_t i = 0; i < entry.sectorCount; ++i) capture(source, index, std::uint64_t{entry.startFad} + i);
    }
    const TocEntry* highDensity = firstHighDensityDataTrack(index.toc);
    if (highDensity == nullptr) throw std::runtime_error("no high-density data track");
    const std::uint64_t start = highDensity->startFad;
    for (std::uint32_t i = 0; i < bootstrapSectors; ++i) capture(source, index, start + i);

    bool havePrimary = false;
    Sector primary{};
    for (std::uint32_t j = firstDescriptor; j < descriptorLimit; ++j) {
        const Sector& descriptor = capture(source, index, start + j);
        // The terminator has to carry the identifier as well, since this test comes before the
        // type is looked at.
        if (!hasStandardIdentifier(descriptor.data())) throw std::runtime_error("invalid ISO 9660 volume descriptor");
        const std::uint8_t type = byteAt(descriptor.data(), 0);
        // The first primary descriptor wins; later ones are captured but not used.
        if (type == 1 && !havePrimary) {
            primary = descriptor;
            havePrimary = true;
        }
        if (type == 255) break;
    }
    if (!havePrimary) throw std::runtime_error("no ISO 9660 primary volume descriptor");

    const std::uint32_t pathTableSize = le32(primary.data() + 132);
    // Two little-endian table locations are followed by two big-endian ones. The tables are only
    // captured, since the walk relies on directory records.
    const std::uint32_t pathTables[] = {le32(primary.data() + 140), le32(primary.data() + 144),
                                        be32(primary.data() + 148), be32(primary.data() + 152)};
    for (const std::uint32_t location : pathTables) {
        if (location == 0) continue;
        for (std::uint64_t i = 0; i < sectorsFor(pathTableSize); ++i) capture(source, index, fadOf(location) + i);
    }

    scanDirectory(source, index, le32(primary.data() + 158), le32(primary.data() + 166), "", 0);
    // Files with the same startFad keep the order in which the walk found them.
    std::stable_sort(index.files.begin(), index.files.end(),
                     [](const DiscFile& a, const DiscFile& b) { return a.startFad < b.startFad; });
    return index;
}

bool isWindowsReservedName(std::string_view element) {
    if (element.empty()) return false;
    if (element.back() == '.' || element.back() == ' ') return true;
    // Cut at the first dot, so "NUL.X.Y" is tested as "NUL". The next line also reduces "CON .TXT"
    // to "CON".
    std::string base = upper(element.substr(0, element.find('.')));
    base.erase(base.find_last_not_of(' ') + 1);
    static const char* const devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* device : devices) {
        if (base == device) return true;
    }
    if (base.size() >= 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0)) {
        // The whole rest must be one digit: "COM1" is reserved, while "COM0", "COM10" and "COM1A"
        // are ordinary.
        const std::string_view digit = std::string_view(base).substr(3);
        // Windows also takes the superscript digits 1, 2 and 3 as port numbers.
        if (digit.size() == 1 && digit[0] >= '1' && digit[0] <= '9') return true;
        if (digit == "\xC2\xB9" || digit == "\xC2\xB2" || digit == "\xC2\xB3") return true;
    }
    return false;
}

bool isSafeDiscPath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find_first_of("\\:") != std::string_view::npos) return false;
    const bool devicesReserved = deviceNamesReserved();
    std::size_t begin = 0;
    while (true) {
        const std::size_t end = path.find('/', begin);
        const std::string_view element = path.substr(begin, end == std::string_view::npos ? path.npos : end - begin);
        // A trailing '/' leaves an empty last element, so "A/" ends here as well.
        if (element.empty() || element == "." || element == "..") return false;
        if (devicesReserved && isWindowsReservedName(element)) return false;
        if (end == std::string_view::npos) return true;
        begin = end + 1;
    }
}

void extractDiscFiles(DiscSource& source, const DiscIndex& index, const std::filesystem::path& destination) {
    std::vector<std::byte> transfer(std::size_t{transferSectors} * sectorBytes);
    for (const DiscFile& file : index.files) {
        const std::filesystem::path target = destination / port::pathFromUtf8(file.path);
        std::filesystem::create_directories(target.parent_path());
        OutputFile out(target);
        std::uint32_t remaining = file.size;
        std::uint64_t fad = file.startFad;
        // An empty file skips the loop but has been opened already, so it still appears in the
        // destination.
        while (remaining != 0) {
            const auto count = static_cast<std::uint32_t>(
                std::min<std::uint64_t>(sectorsFor(remaining), transferSectors));
            if (fad > lastFad || source.read(static_cast<std::uint32_t>(fad), count, transfer).status != readOk)
                throw std::runtime_error("cannot read " + file.path + " from the disc");
            // The last run may end inside a sector. For 131073 bytes the first pass writes 131072
            // and the second reads one sector and writes 1 byte.
            const std::uint32_t bytes = std::min(count * sectorBytes, remaining);
            out.write(transfer.data(), bytes);
            remaining -= bytes;
            fad += count;
        }
        out.close();
    }
}

} // namespace dm::builder
