#pragma once
// The tile accelerator's YUV converter: macroblocks of planar YUV sent to
// its FIFO (0x10800000) come out in video RAM as a non-twiddled YUV422
// texture, each 16x16 pixels as 16 rows of 8 pairs (U, Y, V, Y bytes).
//
// Its registers are the graphics chip's: TA_YUV_TEX_BASE (0x005F8148),
// where the texture goes; TA_YUV_TEX_CTRL (0x005F814C): bits 5-0 and 13-8
// the picture's width and height in macroblocks less one, bit 16 each
// macroblock a 16x16 texture of its own (one after the other, 512 bytes
// apart) instead of one picture, bit 24 YUV422 input instead of YUV420;
// TA_YUV_TEX_CNT (0x005F8150), the macroblocks done, read only. A write to
// either of the first two starts a new picture.
//
// A YUV420 macroblock is 384 bytes: U 8x8 and V 8x8 (one sample for each
// 2x2 pixels), then Y of the four 8x8 quarters (top left, top right,
// bottom left, bottom right). A YUV422 one is 512 bytes: for the top half
// then the bottom half, U 8x8, V 8x8 (one sample for each 2x1 pixels), and
// Y of that half's left and right quarters. When a whole picture has
// arrived the converter raises its event (HollyEvent::YuvDone) and the next
// macroblock starts a new picture.
#include "dreamcast/pvr/video_ram.hpp"
#include "dreamcast/register_file.hpp"

#include <array>
#include <cstdint>
#include <functional>

namespace dm::dreamcast {

class YuvConverter {
public:
    /// Offsets of its registers in the graphics chip's register file.
    static constexpr std::uint32_t kTexBase = 0x148;
    static constexpr std::uint32_t kTexCtrl = 0x14C;
    static constexpr std::uint32_t kTexCount = 0x150;

    /// `registers` are the graphics chip's (PvrCore); the converter keeps
    /// TA_YUV_TEX_CNT there. `pictureDone` raises the converter's event.
    YuvConverter(VideoRam& vram, RegisterFile& registers, std::function<void()> pictureDone)
        : vram_(vram), registers_(registers), pictureDone_(std::move(pictureDone)) {}

    /// `bytes` (1, 2 or 4, little-endian) sent to the converter's FIFO.
    void write(unsigned bytes, std::uint32_t value);
    /// TA_YUV_TEX_BASE or TA_YUV_TEX_CTRL was written: a new picture starts
    /// at the base, counted from 0.
    void restart();

    std::uint32_t macroblocks() const { return done_; }

private:
    void convert();

    VideoRam& vram_;
    RegisterFile& registers_;
    std::function<void()> pictureDone_;
    std::array<std::uint8_t, 512> input_{};
    unsigned held_ = 0;         ///< bytes of the macroblock now arriving
    std::uint32_t done_ = 0;    ///< macroblocks of this picture converted
    bool pictureEnded_ = false; ///< the next macroblock starts a new picture
};

} // namespace dm::dreamcast
