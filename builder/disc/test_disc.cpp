/*
 * Supplies the disc tests with paths below DM_TEST_DISC_DIR, whole-file reads and writes, and a
 * disc in memory. MemoryDisc copies the data sectors of a source once and then answers reads from
 * its own map, so a test can change or erase a sector without touching the source. The functions
 * at the end read and patch ISO 9660 fields in such sectors.
 */
#include "builder/disc/test_disc.hpp"

#include "builder/port/text_encoding.hpp"

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace dm::builder::test {

std::filesystem::path testDisc(const std::string& name) {
    return port::pathFromUtf8(DM_TEST_DISC_DIR) / name / "disc.gdi";
}

std::filesystem::path testDiscSource(const std::string& name) {
    return port::pathFromUtf8(DM_TEST_DISC_DIR) / "src" / name;
}

std::filesystem::path hashFolder() { return port::pathFromUtf8(DM_TEST_DISC_DIR) / "hashes"; }

std::vector<std::byte> testBootBytes() {
    std::vector<std::byte> bytes(4000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::byte>((7 * i + 3) % 256);
    return bytes;
}

std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // A file that cannot be opened gives an empty string, the same as an empty file.
    text << in.rdbuf();
    return text.str();
}

void writeBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::byte> toBytes(std::string_view text) {
    std::vector<std::byte> bytes(text.size());
    std::memcpy(bytes.data(), text.data(), text.size());
    return bytes;
}

MemoryDisc::MemoryDisc(DiscSource& source) : toc_(source.toc()) {
    for (const auto& entry : toc_) {
        if (!entry.isData) continue;
        // Read one sector at a time, so that a sector that fails is left out alone and the rest of
        // the track is kept.
        for (std::uint32_t i = 0; i < entry.sectorCount; ++i) {
            Sector data{};
            if (source.read(entry.startFad + i, 1, data).status == readOk) sectors_[entry.startFad + i] = data;
        }
    }
}

ReadResult MemoryDisc::read(std::uint32_t fad, std::uint32_t count, std::span<std::byte> buffer) {
    // Logged before the checks, so refused reads are listed too.
    reads.emplace_back(fad, count);
    ReadResult result;
    if (buffer.size() < std::size_t{count} * sectorBytes) return {readFailed, 0};
    for (; result.sectorsRead < count; ++result.sectorsRead) {
        const auto found = sectors_.find(fad + result.sectorsRead);
        // Sectors before the gap stay in buffer and are counted: with fad + 3 missing, a read of 5
        // returns 3 and readNotData.
        if (found == sectors_.end()) {
            result.status = readNotData;
            return result;
        }
        std::memcpy(buffer.data() + std::size_t{result.sectorsRead} * sectorBytes, found->second.data(), sectorBytes);
    }
    return result;
}

std::uint32_t MemoryDisc::highDensityStart() const {
    const TocEntry* track = firstHighDensityDataTrack(toc_);
    return track != nullptr ? track->startFad : 0;
}

std::uint32_t le32At(const std::byte* p) {
    std::uint32_t value = 0;
    // From the highest byte down: 78 56 34 12 gives 0x12345678.
    for (int i = 3; i >= 0; --i) value = value << 8 | std::to_integer<std::uint32_t>(p[i]);
    return value;
}

// Fills 8 bytes: 0x12345678 becomes 78 56 34 12 12 34 56 78.
void putBoth32(std::byte* p, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<std::byte>(value >> (8 * i));
        p[7 - i] = static_cast<std::byte>(value >> (8 * i));
    }
}

std::vector<std::size_t> recordOffsets(const Sector& sector) {
    std::vector<std::size_t> offsets;
    // A record's first byte is its length, so adding it leads to the next record. A zero must end
    // the loop, as it would never advance.
    for (std::size_t at = 0; at < sector.size() && sector[at] != std::byte{0};
         at += std::to_integer<std::size_t>(sector[at])) {
        offsets.push_back(at);
    }
    return offsets;
}

std::string identifierAt(const Sector& sector, std::size_t offset) {
    // offset must be the start of a record, as it is not checked: byte 32 holds the name's length
    // and the name follows.
    const auto length = std::to_integer<std::size_t>(sector[offset + 32]);
    return std::string(reinterpret_cast<const char*>(sector.data()) + offset + 33, length);
}

} // namespace dm::builder::test
