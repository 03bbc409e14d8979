#include "dreamcast/bios/flash.hpp"

#include <cstring>

namespace dm::dreamcast {
namespace {

constexpr Flash::Partition kPartitions[] = {
    {0x1A000, 0x2000},  // factory settings
    {0x18000, 0x2000},  // reserved
    {0x1C000, 0x4000},  // system settings blocks
    {0x10000, 0x8000},  // game settings blocks
    {0x00000, 0x10000}, // more blocks
};

/// The factory partition's region code for a USA console, read by programs
/// that pick their video standard or language from it.
constexpr char kRegionUsa[] = "00110";

bool fits(std::uint32_t offset, std::uint32_t size) { return offset <= Flash::kSize && size <= Flash::kSize - offset; }

} // namespace

Flash::Flash() : bytes_(kSize, 0xFF) {
    std::memcpy(bytes_.data() + kPartitions[0].offset, kRegionUsa, sizeof kRegionUsa - 1);
}

bool Flash::partition(std::uint32_t number, Partition& out) {
    if (number >= sizeof kPartitions / sizeof kPartitions[0]) return false;
    out = kPartitions[number];
    return true;
}

std::int32_t Flash::read(std::uint32_t offset, std::uint8_t* destination, std::uint32_t size) const {
    if (!fits(offset, size)) return -1;
    std::memcpy(destination, bytes_.data() + offset, size);
    return static_cast<std::int32_t>(size);
}

std::int32_t Flash::write(std::uint32_t offset, const std::uint8_t* source, std::uint32_t size) {
    if (!fits(offset, size)) return -1;
    for (std::uint32_t i = 0; i < size; ++i) bytes_[offset + i] &= source[i];
    return static_cast<std::int32_t>(size);
}

std::int32_t Flash::erase(std::uint32_t offset) {
    for (const Partition& p : kPartitions) {
        if (p.offset != offset) continue;
        std::memset(bytes_.data() + p.offset, 0xFF, p.size);
        return 0;
    }
    return -1;
}

} // namespace dm::dreamcast
