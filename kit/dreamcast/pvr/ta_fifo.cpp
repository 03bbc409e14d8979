#include "dreamcast/pvr/ta_fifo.hpp"

namespace dm::dreamcast {
namespace {

constexpr std::uint32_t kLmmode0 = 0x084;
constexpr std::uint32_t kLmmode1 = 0x088;

} // namespace

void TaFifo::write(std::uint32_t address, unsigned bytes, std::uint32_t value) {
    const std::uint32_t physical = address & 0x03FFFFFFu; // within area 4
    if (physical < 0x00800000u) {
        polygonBytes_ += bytes;
        return;
    }
    if (physical < 0x01000000u) { // the YUV converter's input
        if (yuv_) yuv_->write(bytes, value);
        return;
    }
    // 0x11000000 to 0x11FFFFFF and its mirror 0x12, then 0x13: the texture
    // paths, each 64-bit or 32-bit by its own mode register.
    const bool second = physical >= 0x03000000u;
    const bool path32 = (asic_.word(second ? kLmmode1 : kLmmode0) & 1u) != 0;
    const std::uint32_t offset = physical & kVramMask;
    if (path32) vram_.write32Path(offset, bytes, value);
    else vram_.write64Path(offset, bytes, value);
}

} // namespace dm::dreamcast
