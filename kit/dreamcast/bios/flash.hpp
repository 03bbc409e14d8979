#pragma once
// The console's 128 KiB flash memory and the boot ROM's service for it
// (vector 0x8C0000B8: partition info, read, write, delete). It holds what
// the console's own settings would: the factory partition with the region
// (a USA console) and the system settings block of our own (English,
// stereo), the rest erased (all ones). Writes change the bytes the way
// flash does (bits only clear; delete sets a partition back to ones), for
// the run only.
#include <array>
#include <cstdint>
#include <vector>

namespace dm::dreamcast {

class Flash {
public:
    static constexpr std::uint32_t kBase = 0x00200000u;
    static constexpr std::uint32_t kSize = 0x00020000u;

    Flash();

    std::uint8_t* bytes() { return bytes_.data(); }

    struct Partition {
        std::uint32_t offset;
        std::uint32_t size;
    };
    /// Partition 0 (factory) to 4; false for another number.
    static bool partition(std::uint32_t number, Partition& out);

    /// The services' results: 0 or the byte count on success, -1 on failure.
    std::int32_t read(std::uint32_t offset, std::uint8_t* destination, std::uint32_t size) const;
    std::int32_t write(std::uint32_t offset, const std::uint8_t* source, std::uint32_t size);
    /// Erases the partition that starts at `offset`.
    std::int32_t erase(std::uint32_t offset);

    /// The check a 64-byte block carries in its bytes 62 and 63.
    static std::uint16_t blockCheck(const std::uint8_t* block);

private:
    std::vector<std::uint8_t> bytes_;
};

} // namespace dm::dreamcast
