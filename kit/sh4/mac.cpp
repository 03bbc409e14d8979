#include "sh4/mac.hpp"

namespace zr::sh4 {

namespace {

std::int64_t accumulator(const Sh4State& s) {
    return static_cast<std::int64_t>((std::uint64_t(s.mach) << 32) | s.macl);
}

void setAccumulator(Sh4State& s, std::int64_t value) {
    s.mach = static_cast<std::uint32_t>(std::uint64_t(value) >> 32);
    s.macl = static_cast<std::uint32_t>(value);
}

} // namespace

// Both operands are read before either register moves on only when n and m
// differ; with n equal to m the second read comes from the incremented
// address, as on the SH-4 (@Rn+ is taken first).
void macLong(Sh4State& s, Sh4Bus& bus, unsigned n, unsigned m) {
    const auto a = static_cast<std::int32_t>(bus.read32(s.r[n]));
    s.r[n] += 4;
    const auto b = static_cast<std::int32_t>(bus.read32(s.r[m]));
    s.r[m] += 4;
    const std::int64_t product = std::int64_t(a) * std::int64_t(b);
    std::int64_t sum = static_cast<std::int64_t>(std::uint64_t(accumulator(s)) + std::uint64_t(product));
    if (s.sr & kSrS) {
        // Saturation keeps the accumulator within 48 signed bits.
        constexpr std::int64_t kMax = (std::int64_t(1) << 47) - 1;
        constexpr std::int64_t kMin = -(std::int64_t(1) << 47);
        if (sum > kMax) sum = kMax;
        if (sum < kMin) sum = kMin;
    }
    setAccumulator(s, sum);
}

void macWord(Sh4State& s, Sh4Bus& bus, unsigned n, unsigned m) {
    const auto a = static_cast<std::int16_t>(bus.read16(s.r[n]));
    s.r[n] += 2;
    const auto b = static_cast<std::int16_t>(bus.read16(s.r[m]));
    s.r[m] += 2;
    const std::int32_t product = std::int32_t(a) * std::int32_t(b);
    if (s.sr & kSrS) {
        // MACL alone accumulates, saturating at 32 signed bits; MACH stays.
        std::int64_t sum = std::int64_t(static_cast<std::int32_t>(s.macl)) + product;
        if (sum > INT32_MAX) sum = INT32_MAX;
        if (sum < INT32_MIN) sum = INT32_MIN;
        s.macl = static_cast<std::uint32_t>(sum);
        return;
    }
    setAccumulator(s, static_cast<std::int64_t>(std::uint64_t(accumulator(s)) + std::uint64_t(std::int64_t(product))));
}

} // namespace zr::sh4
