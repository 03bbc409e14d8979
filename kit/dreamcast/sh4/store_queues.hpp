#pragma once
// The SH-4's two 32-byte store queues: writes to P4's 0xE0000000 to
// 0xE3FFFFFF fill them (address bit 5 picks the queue), and a `pref` there
// sends the queue out as one burst to the external area its QACR names
// (that is how programs clear video RAM and feed the tile accelerator).
#include "dreamcast/register_file.hpp"
#include "dreamcast/sh4/ccn.hpp"
#include "sh4/image.hpp"

#include <array>
#include <cstdint>

namespace dm::dreamcast {

class StoreQueues : public Device {
public:
    static constexpr std::uint32_t kBase = 0xE0000000u;
    static constexpr std::uint32_t kSize = 0x04000000u;

    StoreQueues(const Ccn& ccn, zr::sh4::Sh4Bus& bus) : ccn_(ccn), bus_(bus) {}

    std::uint32_t read(std::uint32_t address, unsigned bytes) override;
    void write(std::uint32_t address, unsigned bytes, std::uint32_t value) override;

    /// A `pref` at `address`: sends the queue out if the address is in the
    /// store queue area, and returns whether it was.
    bool prefetch(std::uint32_t address);

private:
    const Ccn& ccn_;
    zr::sh4::Sh4Bus& bus_;
    std::array<std::array<std::uint8_t, 32>, 2> queues_{};
};

} // namespace dm::dreamcast
