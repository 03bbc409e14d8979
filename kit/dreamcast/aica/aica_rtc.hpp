#pragma once
// The real-time clock beside the sound chip: seconds since 1950 as two
// 16-bit halves (0x00710000 high, 0x00710004 low), set by writing both after
// the enable bit (0x00710008). It starts at the host's time, or, when the
// machine runs in deterministic time, at a fixed moment, and goes on with
// the machine's clock, so that a run repeats exactly.
#include "dreamcast/register_file.hpp"
#include "dreamcast/scheduler.hpp"

#include <cstdint>

namespace dm::dreamcast {

class AicaRtc : public RegisterFile {
public:
    static constexpr std::uint32_t kBase = 0x00710000u;
    /// 2000-01-01 00:00:00, in seconds since 1950.
    static constexpr std::uint32_t kFixedStart = 1577836800u;

    /// `startSeconds`: the clock's reading at machine time 0.
    AicaRtc(const Scheduler& scheduler, std::uint32_t startSeconds)
        : RegisterFile(0x10), scheduler_(scheduler), start_(startSeconds) {}

    /// The host's time now, in seconds since 1950.
    static std::uint32_t hostSeconds();

    std::uint32_t seconds() const;

protected:
    std::uint32_t readWord(std::uint32_t offset) override;
    void writeWord(std::uint32_t offset, std::uint32_t value, unsigned bytes) override;

private:
    const Scheduler& scheduler_;
    std::uint32_t start_;
    std::uint32_t pendingHigh_ = 0;
    bool writable_ = false;
};

} // namespace dm::dreamcast
