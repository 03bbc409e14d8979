#pragma once
// Floating-point instructions, which the translated code passes to the
// runtime with their raw register fields; the runtime interprets them under
// FPSCR.PR, FPSCR.SZ and FPSCR.FR. Included as "sh4/fpu_ops.hpp".
#include "sh4/image.hpp"

#include <bit>
#include <cmath>

namespace zr::sh4::fpu {

enum class Arith { add, sub, mul, div };

// n is bits 8 to 11 of the instruction word, m bits 4 to 7, as they stand.
// The operations that hot code uses most are defined inline at the end of
// this header: they handle round-to-nearest without denormal flushing
// (FPSCR.RM = 0, DN = 0) and 32-bit moves themselves and leave every other
// mode to the general versions in fpu_ops.cpp.
void abs(Sh4State& s, unsigned n);
void neg(Sh4State& s, unsigned n);
void sqrt(Sh4State& s, unsigned n);
void srra(Sh4State& s, unsigned n);
void ldi0(Sh4State& s, unsigned n);
void ldi1(Sh4State& s, unsigned n);
void lds(Sh4State& s, unsigned n);
void sts(Sh4State& s, unsigned n);
void float_from_fpul(Sh4State& s, unsigned n);
void trc(Sh4State& s, unsigned n);
void cnvsd(Sh4State& s, unsigned n);
void cnvds(Sh4State& s, unsigned n);
void sca(Sh4State& s, unsigned n);
void ipr(Sh4State& s, unsigned n);
void trv(Sh4State& s, unsigned n);

void arith(Sh4State& s, Arith op, unsigned n, unsigned m);
/// Return the new T bit.
bool cmp_eq(Sh4State& s, unsigned n, unsigned m);
bool cmp_gt(Sh4State& s, unsigned n, unsigned m);
void mac(Sh4State& s, unsigned n, unsigned m);
void rchg(Sh4State& s);
void schg(Sh4State& s);

void mov_rr(Sh4State& s, unsigned n, unsigned m);
void mov_load(Sh4State& s, Sh4Bus& bus, unsigned n, unsigned m);
void mov_load_post(Sh4State& s, Sh4Bus& bus, unsigned n, unsigned m);
void mov_load_idx(Sh4State& s, Sh4Bus& bus, unsigned n, unsigned m);
void mov_store(Sh4State& s, Sh4Bus& bus, unsigned n, unsigned m);
void mov_store_pre(Sh4State& s, Sh4Bus& bus, unsigned n, unsigned m);
void mov_store_idx(Sh4State& s, Sh4Bus& bus, unsigned n, unsigned m);

namespace detail {

/// The general versions, for every FPSCR mode. They raise
/// IllegalInstruction for an odd register number where FPSCR.PR asks for a
/// pair.
void arithGeneral(Sh4State& s, Arith op, unsigned n, unsigned m);
bool cmpEqGeneral(Sh4State& s, unsigned n, unsigned m);
bool cmpGtGeneral(Sh4State& s, unsigned n, unsigned m);
void macGeneral(Sh4State& s, unsigned n, unsigned m);
void loadGeneral(Sh4State& s, Sh4Bus& bus, unsigned n, std::uint32_t address);
void storeGeneral(Sh4State& s, Sh4Bus& bus, unsigned m, std::uint32_t address);

/// Every NaN that an operation produces is the SH-4's one quiet NaN (whose
/// top fraction bit is clear), whatever NaN the host made.
inline constexpr std::uint32_t kSingleNan = 0x7FBFFFFFu;
inline constexpr std::uint64_t kDoubleNan = 0x7FF7FFFFFFFFFFFFull;

/// Round to nearest, no denormal flushing: the host's own arithmetic.
inline bool plainMode(const Sh4State& s) { return (s.fpscr & (kFpscrRm | kFpscrDn)) == 0; }

/// With FPSCR.PR set the two-register operations name DRn and DRm by even
/// numbers; an odd one is an illegal instruction, which the general versions
/// raise. The fields are constants in translated code, so this folds away.
inline bool oddPair(const Sh4State& s, unsigned n, unsigned m) { return (s.fpscr & kFpscrPr) && ((n | m) & 1u); }

inline float single(const Sh4State& s, unsigned n) { return std::bit_cast<float>(s.fr[n]); }
/// DRn: n names the pair by its even register (callers refuse an odd n).
inline double pair(const Sh4State& s, unsigned n) {
    n &= 14u;
    return std::bit_cast<double>((std::uint64_t(s.fr[n]) << 32) | s.fr[n + 1]);
}
inline void setSingle(Sh4State& s, unsigned n, float v) {
    s.fr[n] = v != v ? kSingleNan : std::bit_cast<std::uint32_t>(v);
}
inline void setPair(Sh4State& s, unsigned n, double v) {
    const std::uint64_t bits = v != v ? kDoubleNan : std::bit_cast<std::uint64_t>(v);
    n &= 14u;
    s.fr[n] = static_cast<std::uint32_t>(bits >> 32);
    s.fr[n + 1] = static_cast<std::uint32_t>(bits);
}

template <typename T>
T apply(Arith op, T a, T b) {
    switch (op) {
    case Arith::add: return a + b;
    case Arith::sub: return a - b;
    case Arith::mul: return a * b;
    case Arith::div: return a / b;
    }
    return a;
}

} // namespace detail

inline void arith(Sh4State& s, Arith op, unsigned n, unsigned m) {
    if (!detail::plainMode(s) || detail::oddPair(s, n, m)) return detail::arithGeneral(s, op, n, m);
    if (s.fpscr & kFpscrPr) {
        detail::setPair(s, n, detail::apply(op, detail::pair(s, n), detail::pair(s, m)));
    } else {
        detail::setSingle(s, n, detail::apply(op, detail::single(s, n), detail::single(s, m)));
    }
}

inline bool cmp_eq(Sh4State& s, unsigned n, unsigned m) {
    if (!detail::plainMode(s) || detail::oddPair(s, n, m)) return detail::cmpEqGeneral(s, n, m);
    return (s.fpscr & kFpscrPr) ? detail::pair(s, n) == detail::pair(s, m) : detail::single(s, n) == detail::single(s, m);
}

inline bool cmp_gt(Sh4State& s, unsigned n, unsigned m) {
    if (!detail::plainMode(s) || detail::oddPair(s, n, m)) return detail::cmpGtGeneral(s, n, m);
    return (s.fpscr & kFpscrPr) ? detail::pair(s, n) > detail::pair(s, m) : detail::single(s, n) > detail::single(s, m);
}

// fmac FR0,FRm,FRn: one rounding of FR0 * FRm + FRn.
inline void mac(Sh4State& s, unsigned n, unsigned m) {
    if (!detail::plainMode(s)) return detail::macGeneral(s, n, m);
    detail::setSingle(s, n, std::fma(detail::single(s, 0), detail::single(s, m), detail::single(s, n)));
}

inline void lds(Sh4State& s, unsigned n) { s.fpul = s.fr[n]; }
inline void sts(Sh4State& s, unsigned n) { s.fr[n] = s.fpul; }

// fmov: with FPSCR.SZ clear a 32-bit move; pair moves take the general path.
inline void mov_load(Sh4State& s, Sh4Bus& bus, unsigned n, unsigned m) {
    if (s.fpscr & kFpscrSz) return detail::loadGeneral(s, bus, n, s.r[m]);
    s.fr[n] = bus.read32(s.r[m]);
}

inline void mov_load_post(Sh4State& s, Sh4Bus& bus, unsigned n, unsigned m) {
    if (s.fpscr & kFpscrSz) {
        detail::loadGeneral(s, bus, n, s.r[m]);
        s.r[m] += 8;
        return;
    }
    s.fr[n] = bus.read32(s.r[m]);
    s.r[m] += 4;
}

inline void mov_load_idx(Sh4State& s, Sh4Bus& bus, unsigned n, unsigned m) {
    if (s.fpscr & kFpscrSz) return detail::loadGeneral(s, bus, n, s.r[0] + s.r[m]);
    s.fr[n] = bus.read32(s.r[0] + s.r[m]);
}

inline void mov_store(Sh4State& s, Sh4Bus& bus, unsigned n, unsigned m) {
    if (s.fpscr & kFpscrSz) return detail::storeGeneral(s, bus, m, s.r[n]);
    bus.write32(s.r[n], s.fr[m]);
}

inline void mov_store_pre(Sh4State& s, Sh4Bus& bus, unsigned n, unsigned m) {
    const std::uint32_t address = s.r[n] - ((s.fpscr & kFpscrSz) ? 8u : 4u);
    if (s.fpscr & kFpscrSz) {
        detail::storeGeneral(s, bus, m, address);
    } else {
        bus.write32(address, s.fr[m]);
    }
    s.r[n] = address;
}

inline void mov_store_idx(Sh4State& s, Sh4Bus& bus, unsigned n, unsigned m) {
    if (s.fpscr & kFpscrSz) return detail::storeGeneral(s, bus, m, s.r[0] + s.r[n]);
    bus.write32(s.r[0] + s.r[n], s.fr[m]);
}


} // namespace zr::sh4::fpu
