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

/// A block-allocated partition: 64-byte blocks, the first naming the
/// partition, a bitmap of the blocks in use at its end (a clear bit is a
/// block in use, as erased flash reads as ones), and blocks that each begin
/// with their 16-bit ID and end with a CRC. Programs look for a block from
/// the last one in use back to the second, so the first stays unused.
constexpr std::uint32_t kBlockBytes = 64;
constexpr char kPartitionMagic[] = "KATANA_FLASH____";
constexpr std::uint32_t kCrcOffset = 62;

/// The system settings block (ID 5) of the system settings partition:
/// English, stereo, the disc started at power-on, set at 2000-01-01.
constexpr std::uint16_t kSettingsBlock = 5;
constexpr std::uint32_t kSettingsDate = 1577836800u; // seconds since 1950
constexpr std::uint8_t kEnglish = 1;

/// CRC-16 with the CCITT polynomial, most significant bit first, from
/// 0xFFFF, inverted at the end: each block's check.
std::uint16_t blockCrc(const std::uint8_t* block) {
    std::uint16_t crc = 0xFFFF;
    for (std::uint32_t i = 0; i < kCrcOffset; ++i) {
        crc = static_cast<std::uint16_t>(crc ^ (block[i] << 8));
        for (int bit = 0; bit < 8; ++bit) {
            crc = static_cast<std::uint16_t>((crc & 0x8000u) ? (crc << 1) ^ 0x1021u : crc << 1);
        }
    }
    return static_cast<std::uint16_t>(crc ^ 0xFFFFu);
}

/// Writes the partition's first block and marks it and block `used` in use.
void formatPartition(std::uint8_t* flash, std::uint32_t number, std::uint32_t used) {
    Flash::Partition p{};
    Flash::partition(number, p);
    std::uint8_t* base = flash + p.offset;
    std::memcpy(base, kPartitionMagic, sizeof kPartitionMagic - 1);
    base[16] = static_cast<std::uint8_t>(number);
    base[17] = 0;
    // One bit per block, rounded up to whole 64-byte blocks of bitmap.
    const std::uint32_t bits = (p.size / kBlockBytes + 511u) & ~511u;
    std::uint8_t* bitmap = base + p.size - bits / 8;
    for (std::uint32_t b = 0; b <= used; ++b) bitmap[b / 8] &= static_cast<std::uint8_t>(~(0x80u >> (b % 8)));
}

void writeSettings(std::uint8_t* flash) {
    Flash::Partition p{};
    Flash::partition(2, p);
    formatPartition(flash, 2, 1);
    // Bitmap bit b stands for physical block b + 1.
    std::uint8_t* block = flash + p.offset + 2 * kBlockBytes;
    block[0] = kSettingsBlock;
    block[1] = 0;
    for (int i = 0; i < 4; ++i) block[2 + i] = static_cast<std::uint8_t>(kSettingsDate >> (8 * i));
    block[6] = 0;        // unknown, zero on consoles
    block[7] = kEnglish; // language
    block[8] = 0;        // stereo
    block[9] = 0;        // start the disc at power-on
    const std::uint16_t crc = blockCrc(block);
    block[kCrcOffset] = static_cast<std::uint8_t>(crc);
    block[kCrcOffset + 1] = static_cast<std::uint8_t>(crc >> 8);
}

bool fits(std::uint32_t offset, std::uint32_t size) { return offset <= Flash::kSize && size <= Flash::kSize - offset; }

} // namespace

Flash::Flash() : bytes_(kSize, 0xFF) {
    std::memcpy(bytes_.data() + kPartitions[0].offset, kRegionUsa, sizeof kRegionUsa - 1);
    writeSettings(bytes_.data());
}

std::uint16_t Flash::blockCheck(const std::uint8_t* block) { return blockCrc(block); }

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
