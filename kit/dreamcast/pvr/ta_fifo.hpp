#pragma once
// Area 4, where the CPU hands the graphics chip its input: the tile
// accelerator's polygon FIFO (0x10000000), the YUV converter's
// (0x10800000), and the direct paths into video RAM for textures
// (0x11000000 and 0x13000000, 64-bit or 32-bit as SB_LMMODE0/1 say). The
// FIFOs take what they are sent (drawing it is the renderer's work, which
// this machine does not do yet); the direct paths write video RAM.
#include "dreamcast/holly/system_asic.hpp"
#include "dreamcast/memory_map.hpp"
#include "dreamcast/pvr/video_ram.hpp"
#include "dreamcast/pvr/yuv_converter.hpp"

#include <cstdint>

namespace dm::dreamcast {

class TaFifo : public Device {
public:
    TaFifo(VideoRam& vram, const SystemAsic& asic) : vram_(vram), asic_(asic) {}

    std::uint32_t read(std::uint32_t, unsigned) override { return 0; }
    void write(std::uint32_t address, unsigned bytes, std::uint32_t value) override;

    /// Where the YUV converter's FIFO sends what it takes.
    void setYuvConverter(YuvConverter* yuv) { yuv_ = yuv; }

    /// Bytes the polygon FIFO has taken.
    std::uint64_t polygonBytes() const { return polygonBytes_; }

private:
    VideoRam& vram_;
    const SystemAsic& asic_;
    YuvConverter* yuv_ = nullptr;
    std::uint64_t polygonBytes_ = 0;
};

} // namespace dm::dreamcast
