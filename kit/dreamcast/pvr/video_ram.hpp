#pragma once
// Video RAM on the bus: area 1's 64-bit path (0x04000000, and its mirror at
// 0x06000000) and 32-bit path (0x05000000, 0x07000000), over the one 8 MiB
// store in the 64-bit path's order (vram.hpp).
#include "dreamcast/memory_map.hpp"
#include "dreamcast/pvr/vram.hpp"

#include <cstdint>
#include <vector>

namespace dm::dreamcast {

class VideoRam : public Device {
public:
    VideoRam() : bytes_(kVramSize, 0) {}

    std::uint32_t read(std::uint32_t address, unsigned bytes) override;
    void write(std::uint32_t address, unsigned bytes, std::uint32_t value) override;

    /// The store, in the 64-bit path's order.
    const std::uint8_t* bytes() const { return bytes_.data(); }
    std::uint8_t* bytes() { return bytes_.data(); }

    /// Writes through the 64-bit or the 32-bit path by offset into video RAM.
    void write64Path(std::uint32_t offset, unsigned bytes, std::uint32_t value);
    void write32Path(std::uint32_t offset, unsigned bytes, std::uint32_t value);

private:
    std::vector<std::uint8_t> bytes_;
};

} // namespace dm::dreamcast
