#pragma once
// The sound chip's interrupts, one set of eleven sources seen from two
// sides: the ARM7's (SCIEB enable, SCIPD pending, SCIRE reset) and the
// SH-4's (MCIEB, MCIPD, MCIRE). A source sets its bit on both sides' pending
// registers; a side's interrupt asks while any of its pending bits is
// enabled. Writing bit 5 of a pending register sets it: each CPU's way of
// interrupting the other. For the ARM7 the sources have levels (SCILV0-2
// give one bit of the level each; sources 7 to 10 share bit 7) that its FIQ
// handler reads from the L register.
#include <cstdint>

namespace dm::dreamcast {

class AicaInterrupts {
public:
    static constexpr std::uint32_t kSources = 0x7FFu;
    static constexpr std::uint32_t kCpuBit = 1u << 5;
    static constexpr std::uint32_t kSampleBit = 1u << 10;

    /// Sources asking (a timer's overflow, the sample interval): pending on
    /// both sides.
    void raise(std::uint32_t bits) {
        armPending_ |= bits & kSources;
        mainPending_ |= bits & kSources;
    }

    /// Register reads and writes at the common block's offsets
    /// (0x289C-0x28BC); `handles` says whether the offset is one of these.
    static bool handles(std::uint32_t offset) { return offset >= 0x289Cu && offset <= 0x28BCu; }
    /// Whether the register at `offset` holds what was written (the enables
    /// and levels), not acts on it (pending, reset).
    static bool keeps(std::uint32_t offset) {
        return offset == 0x289Cu || offset == 0x28B4u || (offset >= 0x28A8u && offset <= 0x28B0u);
    }
    std::uint32_t read(std::uint32_t offset) const;
    void write(std::uint32_t offset, std::uint32_t value);

    /// The ARM7's FIQ: an enabled source is pending.
    bool armAsking() const { return (armPending_ & armEnabled_) != 0; }
    /// The SH-4's line (the system ASIC's external AICA line).
    bool mainAsking() const { return (mainPending_ & mainEnabled_) != 0; }
    /// The L register: the level of the lowest-numbered source asking the
    /// ARM7, 0 when none is.
    std::uint32_t armLevel() const;

private:
    std::uint32_t armEnabled_ = 0;
    std::uint32_t armPending_ = 0;
    std::uint32_t mainEnabled_ = 0;
    std::uint32_t mainPending_ = 0;
    std::uint32_t levels_[3] = {0, 0, 0};
};

} // namespace dm::dreamcast
