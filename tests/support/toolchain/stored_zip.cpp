/*
 * Builds and reads zip archives with uncompressed entries, entirely in byte strings. The writer
 * emits each local header with its name and data while it gathers the central directory in a
 * second string, then appends that directory and the end record. The reader walks the local
 * headers from the start and stops at the directory's signature without parsing the directory.
 * Both go through little-endian helpers, so the host's byte order does not matter.
 */
#include "tests/support/toolchain/stored_zip.hpp"

#include <array>
#include <cstdint>

namespace dm::testing {
namespace {

// Table-driven CRC-32 with the reflected polynomial; the table is built once, on the first call.
// Empty input gives 0, as the start value and the final inversion cancel out.
std::uint32_t crc32(const std::string& bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t value = i;
            for (int bit = 0; bit < 8; ++bit) value = value & 1 ? 0xEDB88320u ^ (value >> 1) : value >> 1;
            entries[i] = value;
        }
        return entries;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) crc = table[(crc ^ static_cast<unsigned char>(c)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void put16(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

// Low half first: 0x04034b50 becomes the bytes 50 4B 03 04.
void put32(std::string& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// Folds in the highest byte first, so the bytes 1E 00 give 30. The caller must have checked that
// `at + size` lies within the bytes.
std::uint32_t get(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

/// The fields that the local header and the central directory share.
void putCommon(std::string& out, const ArchiveEntry& entry) {
    put16(out, 10);       // version needed
    put16(out, 0);        // flags
    put16(out, 0);        // stored
    put16(out, 0);        // time
    put16(out, 0x21);     // date: 1980-01-01
    put32(out, crc32(entry.bytes));
    put32(out, static_cast<std::uint32_t>(entry.bytes.size()));
    put32(out, static_cast<std::uint32_t>(entry.bytes.size()));
    put16(out, static_cast<std::uint32_t>(entry.path.size()));
    put16(out, 0);        // extra length
}

} // namespace

std::string storedZip(const std::vector<ArchiveEntry>& entries) {
    std::string out;
    std::string directory;
    for (const ArchiveEntry& entry : entries) {
        // Taken before the header is appended, because the directory must point at the entry's
        // signature; the first entry gets 0.
        const auto offset = static_cast<std::uint32_t>(out.size());
        put32(out, 0x04034b50);
        putCommon(out, entry);
        out += entry.path + entry.bytes;
        put32(directory, 0x02014b50);
        put16(directory, 20);  // made by
        putCommon(directory, entry);
        put16(directory, 0);   // comment length
        put16(directory, 0);   // disk
        put16(directory, 0);   // internal attributes
        put32(directory, 0);   // external attributes
        put32(directory, offset);
        directory += entry.path;
    }
    const auto directoryOffset = static_cast<std::uint32_t>(out.size());
    out += directory;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put32(out, static_cast<std::uint32_t>(directory.size()));
    put32(out, directoryOffset);
    put16(out, 0);
    return out;
}

std::optional<std::vector<ArchiveEntry>> readStoredZip(const std::string& bytes) {
    std::vector<ArchiveEntry> entries;
    std::size_t at = 0;
    // 30 is the fixed length of a local header; testing it first keeps the reads below in range.
    while (at + 30 <= bytes.size() && get(bytes, at, 4) == 0x04034b50) {
        const std::uint32_t method = get(bytes, at + 8, 2);
        const std::uint32_t size = get(bytes, at + 18, 4);
        const std::uint32_t nameLength = get(bytes, at + 26, 2);
        const std::uint32_t extraLength = get(bytes, at + 28, 2);
        // A header at 0 with a 5-byte name and no extra field puts the data at 35.
        const std::size_t data = at + 30 + nameLength + extraLength;
        if (method != 0 || data + size > bytes.size()) return std::nullopt;
        entries.push_back({bytes.substr(at + 30, nameLength), bytes.substr(data, size)});
        at = data + size;
    }
    // The directory must follow the last entry. An archive of no entries, which storedZip can
    // write, also gives nothing.
    if (entries.empty() || at + 4 > bytes.size() || get(bytes, at, 4) != 0x02014b50) return std::nullopt;
    return entries;
}

} // namespace dm::testing
