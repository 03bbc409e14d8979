/*
 * Turns a 32-bit little-endian SH ELF file into one contiguous block of bytes. readFlatImage
 * checks the file header, gathers the segments worth loading, works out the address range they
 * cover and copies each one to its distance from the lowest address. loadElf builds on that result
 * and copies it into the bus. Malformed input raises std::runtime_error along the way.
 */
#include "tests/sh4/harness/elf_image.hpp"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace dm::sh4test {

namespace {

constexpr std::uint16_t kMachineSh = 42;
constexpr std::uint32_t kLoad = 1;
constexpr std::uint32_t kExecute = 1;
constexpr std::uint32_t kWrite = 2;

struct Segment {
    std::uint32_t offset, address, fileSize, memorySize, flags;
};

// Assembles the value byte by byte, so the host's byte order does not matter: 34 12 00 00 gives
// 0x1234.
std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) {
    if (at + 4 > b.size()) throw std::runtime_error("truncated ELF file");
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

std::uint16_t u16(const std::vector<std::uint8_t>& b, std::size_t at) {
    if (at + 2 > b.size()) throw std::runtime_error("truncated ELF file");
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

/// The ELF header and program headers, mapped read-only from the start of
/// the file, wholly below the physical RAM base.
bool onlyHeadersBelowRam(const Segment& segment) {
    // Summed in 64 bits so that a segment ending at the top of the address space cannot wrap round
    // to a small end.
    const std::uint64_t end = std::uint64_t(segment.address & zr::sh4::Sh4Bus::kPhysicalMask) + segment.memorySize;
    return segment.offset == 0 && (segment.flags & (kExecute | kWrite)) == 0 && end <= zr::sh4::Sh4Bus::kRamBase;
}

std::vector<Segment> loadedSegments(const std::vector<std::uint8_t>& file, const std::string& path) {
    const std::uint32_t phoff = u32(file, 28);
    const std::uint16_t phentsize = u16(file, 42);
    const std::uint16_t phnum = u16(file, 44);
    std::vector<Segment> segments;
    for (unsigned i = 0; i < phnum; ++i) {
        // Steps by the entry size the file states, not by a fixed one.
        const std::size_t at = phoff + std::size_t(i) * phentsize;
        if (u32(file, at) != kLoad) continue;
        const Segment segment{u32(file, at + 4), u32(file, at + 8), u32(file, at + 16), u32(file, at + 20),
                              u32(file, at + 24)};
        // readFlatImage copies this range without checking it again.
        if (std::size_t(segment.offset) + segment.fileSize > file.size()) {
            throw std::runtime_error(path + ": segment beyond end of file");
        }
        // A segment with no file bytes, such as pure zero-initialised data, adds nothing to the
        // image and does not widen its range.
        if (segment.fileSize == 0 || onlyHeadersBelowRam(segment)) continue;
        segments.push_back(segment);
    }
    if (segments.empty()) throw std::runtime_error(path + ": no loadable segment");
    return segments;
}

} // namespace

FlatImage readFlatImage(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The size test comes first because the reads after it rely on a whole 52-byte header.
    if (file.size() < 52 || std::memcmp(file.data(), "\x7f" "ELF", 4) != 0 || file[4] != 1 || file[5] != 1 ||
        u16(file, 18) != kMachineSh) {
        throw std::runtime_error(path + ": not a 32-bit little-endian SH ELF file");
    }
    const std::vector<Segment> segments = loadedSegments(file, path);
    // Opposite extremes let the first segment set both bounds; loadedSegments never returns an
    // empty list, so high ends up above low.
    std::uint64_t low = UINT64_MAX, high = 0;
    for (const Segment& segment : segments) {
        low = std::min<std::uint64_t>(low, segment.address);
        high = std::max<std::uint64_t>(high, std::uint64_t(segment.address) + segment.fileSize);
    }
    // Nothing larger than main RAM can run; a program whose segments lie far
    // apart would otherwise make a flat image of gigabytes.
    if (high - low > zr::sh4::Sh4Bus::kRamSize) {
        throw std::runtime_error(path + ": its segments span " + std::to_string(high - low) +
                                 " bytes, more than the 16 MiB of RAM");
    }
    FlatImage image;
    image.entry = u32(file, 24);
    image.base = static_cast<std::uint32_t>(low);
    // Zero filling covers the gaps: 0x100 bytes at 0x0C010000 and 0x10 at 0x0C010200 give 0x210
    // bytes, with zeros from 0x100 to 0x1FF.
    image.bytes.assign(static_cast<std::size_t>(high - low), 0);
    for (const Segment& segment : segments) {
        std::copy_n(file.begin() + segment.offset, segment.fileSize, image.bytes.begin() + (segment.address - low));
    }
    return image;
}

LoadedProgram loadElf(const std::string& path, zr::sh4::Sh4Bus& bus) {
    const FlatImage image = readFlatImage(path);
    bus.copyIn(image.base, image.bytes.data(), image.bytes.size());
    return {image.entry, image.base, static_cast<std::uint32_t>(image.bytes.size())};
}

} // namespace dm::sh4test
