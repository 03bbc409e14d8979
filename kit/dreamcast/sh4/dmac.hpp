#pragma once
// The SH-4's DMA controller. Channels started by auto-request move their
// data at once (the transfer takes no machine time) and raise DMTE when asked
// to; channel 2, which the system ASIC drives to feed the graphics chip, is
// moved by the ASIC through transferChannel2.
#include "dreamcast/register_file.hpp"
#include "sh4/image.hpp"

#include <cstdint>

namespace dm::dreamcast {

class Dmac : public RegisterFile {
public:
    static constexpr std::uint32_t kBase = 0xFFA00000u;
    static constexpr unsigned kChannels = 4;

    explicit Dmac(zr::sh4::Sh4Bus& bus) : RegisterFile(0x100), bus_(bus) {}

    /// Channel n's end-of-transfer interrupt is asking (CHCR.TE and IE).
    bool interruptPending(unsigned n) const;
    /// Moves `bytes` from channel 2's source (SAR2) to `destination`, as the
    /// ASIC's channel-2 request does, and marks the channel's end.
    void transferChannel2(std::uint32_t destination, std::uint32_t bytes);

protected:
    void writeWord(std::uint32_t offset, std::uint32_t value, unsigned bytes) override;

private:
    void runAutoRequest(unsigned n);
    /// One unit of 1, 2, 4, 8 or 32 bytes.
    void copyUnit(std::uint32_t from, std::uint32_t to, std::uint32_t unit);

    zr::sh4::Sh4Bus& bus_;
};

} // namespace dm::dreamcast
