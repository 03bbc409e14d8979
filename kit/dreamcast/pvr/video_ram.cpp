/*
 * Carries bus accesses to the one byte store, turning 32-bit path offsets into the store's order
 * first. Both write paths end by raising the version of the 4 KiB page they landed in, which is
 * what pageVersion reports; bytes changed straight through the bytes() pointer raise nothing until
 * touch is called for them.
 */
#include "dreamcast/pvr/video_ram.hpp"

#include <algorithm>

namespace dm::dreamcast {
namespace {

/// Address bit 24 picks the 32-bit path in area 1.
bool on32BitPath(std::uint32_t address) { return (address & 0x01000000u) != 0; }

} // namespace

std::uint32_t VideoRam::read(std::uint32_t address, unsigned bytes) {
    const std::uint32_t offset = address & kVramMask;
    return loadLittle(bytes_.data() + (on32BitPath(address) ? vram64From32(offset) : offset), bytes);
}

void VideoRam::write(std::uint32_t address, unsigned bytes, std::uint32_t value) {
    if (on32BitPath(address)) write32Path(address & kVramMask, bytes, value);
    else write64Path(address & kVramMask, bytes, value);
}

void VideoRam::write64Path(std::uint32_t offset, unsigned bytes, std::uint32_t value) {
    offset &= kVramMask;
    storeLittle(bytes_.data() + offset, bytes, value);
    ++pageVersions_[offset >> kPageBits];
}

// A 32-bit path word lies whole in one bank, so its bytes stay together.
void VideoRam::write32Path(std::uint32_t offset, unsigned bytes, std::uint32_t value) {
    const std::uint32_t offset64 = vram64From32(offset & kVramMask);
    storeLittle(bytes_.data() + offset64, bytes, value);
    ++pageVersions_[offset64 >> kPageBits];
}

void VideoRam::touch(std::uint32_t offset64, std::uint32_t length) {
    if (length == 0) return;
    offset64 &= kVramMask;
    // The sum is taken in 64 bits so that it can't wrap, and the range stops at the end of video
    // RAM: offset 0x7FFFF0 with length 0x20 counts page 0x7FF alone, not page 0.
    const std::uint32_t last = std::min<std::uint64_t>(std::uint64_t{offset64} + length - 1, kVramMask);
    for (std::uint32_t page = offset64 >> kPageBits; page <= last >> kPageBits; ++page) ++pageVersions_[page];
}

} // namespace dm::dreamcast
