#include "dreamcast/pvr/video_ram.hpp"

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
    storeLittle(bytes_.data() + (offset & kVramMask), bytes, value);
}

// A 32-bit path word lies whole in one bank, so its bytes stay together.
void VideoRam::write32Path(std::uint32_t offset, unsigned bytes, std::uint32_t value) {
    storeLittle(bytes_.data() + vram64From32(offset & kVramMask), bytes, value);
}

} // namespace dm::dreamcast
