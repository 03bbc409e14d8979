#include "dreamcast/pvr/yuv_converter.hpp"

#include "dreamcast/pvr/vram.hpp"

namespace dm::dreamcast {
namespace {

constexpr std::uint32_t kSeparateTextures = 1u << 16;
constexpr std::uint32_t kInput422 = 1u << 24;
constexpr unsigned kMacroblockSide = 16;
constexpr unsigned kOutputRowBytes = kMacroblockSide * 2;

unsigned macroblockBytes(std::uint32_t control) { return (control & kInput422) ? 512u : 384u; }

} // namespace

void YuvConverter::write(unsigned bytes, std::uint32_t value) {
    for (unsigned i = 0; i < bytes; ++i) {
        input_[held_++] = static_cast<std::uint8_t>(value >> (8 * i));
        // The format is read as each macroblock ends (a program may change
        // it without setting up a new picture, through the register file's
        // own window); one changed to YUV420 half way through a YUV422
        // macroblock ends it.
        if (held_ >= macroblockBytes(registers_.word(kTexCtrl))) {
            convert();
            held_ = 0;
        }
    }
}

void YuvConverter::restart() {
    held_ = 0;
    done_ = 0;
    pictureEnded_ = false;
    registers_.setWord(kTexCount, 0);
}

void YuvConverter::convert() {
    if (pictureEnded_) restart();
    const std::uint32_t control = registers_.word(kTexCtrl);
    const std::uint32_t across = (control & 63u) + 1;
    const std::uint32_t down = ((control >> 8) & 63u) + 1;
    const bool yuv422 = (control & kInput422) != 0;
    const std::uint32_t base = registers_.word(kTexBase) & 0x00FFFFF8u & kVramMask; // 8-byte steps

    // Where row 0 of this macroblock goes, and how far apart its rows are.
    std::uint32_t first = 0;
    std::uint32_t rowStep = kOutputRowBytes;
    if (control & kSeparateTextures) {
        first = base + done_ * kMacroblockSide * kOutputRowBytes;
    } else {
        rowStep = across * kOutputRowBytes;
        first = base + (done_ / across) * kMacroblockSide * rowStep + (done_ % across) * kOutputRowBytes;
    }

    std::uint8_t* vram = vram_.bytes();
    for (unsigned row = 0; row < kMacroblockSide; ++row) {
        const unsigned half = row / 8;
        const unsigned line = row % 8;
        // The chroma row and the first Y byte of this row's left quarter.
        const unsigned chroma = yuv422 ? half * 256 + line * 8 : (row / 2) * 8;
        const unsigned luma = yuv422 ? half * 256 + 128 + line * 8 : 128 + half * 128 + line * 8;
        const std::uint32_t out = first + row * rowStep;
        for (unsigned pair = 0; pair < 8; ++pair) {
            const unsigned x = pair * 2;
            const unsigned y = luma + (x / 8) * 64 + x % 8;
            const std::uint8_t bytes[4] = {input_[chroma + pair], input_[y], input_[chroma + 64 + pair], input_[y + 1]};
            for (unsigned i = 0; i < 4; ++i) vram[(out + pair * 4 + i) & kVramMask] = bytes[i];
        }
        vram_.touch(out & kVramMask, kOutputRowBytes);
        if ((out & kVramMask) + kOutputRowBytes > kVramSize) vram_.touch(0, kOutputRowBytes);
    }

    ++done_;
    registers_.setWord(kTexCount, done_);
    if (done_ >= across * down) {
        pictureEnded_ = true;
        if (pictureDone_) pictureDone_();
    }
}

} // namespace dm::dreamcast
