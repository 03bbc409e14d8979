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
    /// Writes are counted per page of the 64-bit path's order, so that what
    /// was made from video RAM (a decoded texture) can tell it is stale.
    static constexpr unsigned kPageBits = 12;
    static constexpr std::uint32_t kPages = kVramSize >> kPageBits;

    VideoRam() : bytes_(kVramSize, 0), pageVersions_(kPages, 0) {}

    std::uint32_t read(std::uint32_t address, unsigned bytes) override;
    void write(std::uint32_t address, unsigned bytes, std::uint32_t value) override;

    /// The store, in the 64-bit path's order.
    const std::uint8_t* bytes() const { return bytes_.data(); }
    std::uint8_t* bytes() { return bytes_.data(); }

    /// Writes through the 64-bit or the 32-bit path by offset into video RAM.
    void write64Path(std::uint32_t offset, unsigned bytes, std::uint32_t value);
    void write32Path(std::uint32_t offset, unsigned bytes, std::uint32_t value);

    /// Counts a write through bytes() into the pages under
    /// [offset64, offset64 + length) of the 64-bit path's order.
    void touch(std::uint32_t offset64, std::uint32_t length);
    /// How often the page holding `offset64` has been written.
    std::uint32_t pageVersion(std::uint32_t offset64) const { return pageVersions_[(offset64 & kVramMask) >> kPageBits]; }

private:
    std::vector<std::uint8_t> bytes_;
    std::vector<std::uint32_t> pageVersions_;
};

} // namespace dm::dreamcast
