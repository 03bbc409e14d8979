#include "sh4/fpu_ops.hpp"

#include <cfenv>
#include <cmath>
#include <stdexcept>
#include <string>

#ifdef _MSC_VER
#pragma fenv_access(on)
#endif

namespace zr::sh4::fpu {

namespace {

bool doublePrecision(const Sh4State& s) { return (s.fpscr & kFpscrPr) != 0; }
bool pairMoves(const Sh4State& s) { return (s.fpscr & kFpscrSz) != 0; }

using detail::kDoubleNan;
using detail::kSingleNan;
using detail::single;

[[noreturn]] void raiseOddPair(const char* name, unsigned field) {
    throw std::runtime_error(std::string("illegal SH-4 instruction: ") + name + " names odd register FR" +
                             std::to_string(field) + " as a double-precision pair");
}

/// An odd register number where FPSCR.PR asks for a pair: the manual
/// defines no result, and qemu-sh4 raises an illegal instruction, as here.
void requireEven(const Sh4State& s, const char* name, unsigned field) {
    if (doublePrecision(s) && (field & 1u) != 0) raiseOddPair(name, field);
}

const char* arithName(Arith op) {
    switch (op) {
    case Arith::add: return "fadd";
    case Arith::sub: return "fsub";
    case Arith::mul: return "fmul";
    case Arith::div: return "fdiv";
    }
    return "?";
}

/// The pair whose high word is FRn and low word FRn+1; every caller has
/// made sure that n is even.
void setPairBits(Sh4State& s, unsigned n, double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    s.fr[n] = static_cast<std::uint32_t>(bits >> 32);
    s.fr[n + 1] = static_cast<std::uint32_t>(bits);
}
double pairBits(const Sh4State& s, unsigned n) {
    return std::bit_cast<double>((std::uint64_t(s.fr[n]) << 32) | s.fr[n + 1]);
}

/// fcnvsd and fcnvds always name a pair, DRn, by an even n: the decoder
/// has no odd form of them, so an odd n never comes from translated code.
unsigned conversionPair(unsigned n, const char* name) {
    if (n & 1u) raiseOddPair(name, n);
    return n;
}

/// With FPSCR.DN set, denormal operands count as zero and denormal results
/// become zero of the same sign.
template <typename T>
T flush(const Sh4State& s, T value) {
    if ((s.fpscr & kFpscrDn) && std::fpclassify(value) == FP_SUBNORMAL) return std::copysign(T(0), value);
    return value;
}

/// Results as the SH-4 stores them in every mode: the one quiet NaN, and
/// flushed under DN. Named apart from detail::setSingle (the inline path's
/// store, which does not flush), which lookup would find first inside the
/// detail:: definitions below.
void writeSingle(Sh4State& s, unsigned n, float value) {
    s.fr[n] = std::isnan(value) ? kSingleNan : std::bit_cast<std::uint32_t>(flush(s, value));
}
void writeDouble(Sh4State& s, unsigned n, double value) {
    setPairBits(s, n, std::isnan(value) ? std::bit_cast<double>(kDoubleNan) : flush(s, value));
}
float in(const Sh4State& s, unsigned n) { return flush(s, single(s, n)); }
double inPair(const Sh4State& s, unsigned n) { return flush(s, pairBits(s, n)); }

/// FPSCR.RM = 1 rounds towards zero; the host's rounding mode is switched
/// only for the operations that round, and only while that mode is chosen.
class Rounding {
public:
    explicit Rounding(const Sh4State& s) : active_((s.fpscr & kFpscrRm) == 1u) {
        if (active_) {
            saved_ = std::fegetround();
            std::fesetround(FE_TOWARDZERO);
        }
    }
    ~Rounding() {
        if (active_) std::fesetround(saved_);
    }
    Rounding(const Rounding&) = delete;
    Rounding& operator=(const Rounding&) = delete;

private:
    bool active_;
    int saved_ = FE_TONEAREST;
};

/// ftrc: truncation towards zero; values outside the 32-bit range saturate,
/// and NaN gives 0x80000000 as on the SH-4.
template <typename T>
std::uint32_t truncateToInt(T value) {
    if (std::isnan(value)) return 0x80000000u;
    if (value >= T(2147483648.0)) return 0x7FFFFFFFu;
    if (value <= T(-2147483648.0)) return 0x80000000u;
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
}

/// The 64-bit register of a pair move: an even field names DRn of the
/// selected bank, an odd one XDn of the other bank.
std::uint32_t* pairRegisters(Sh4State& s, unsigned field) {
    return (field & 1u) ? &s.xf[field & 14u] : &s.fr[field & 14u];
}

void loadPair(Sh4State& s, Sh4Bus& bus, unsigned field, std::uint32_t address) {
    if (address & 7u) BusError::raise(address, 8, false);
    // Little-endian 64-bit access: the high word (FRn) lies at address + 4.
    const std::uint32_t low = bus.read32(address);
    const std::uint32_t high = bus.read32(address + 4);
    std::uint32_t* reg = pairRegisters(s, field);
    reg[0] = high;
    reg[1] = low;
}

void storePair(Sh4State& s, Sh4Bus& bus, unsigned field, std::uint32_t address) {
    if (address & 7u) BusError::raise(address, 8, true);
    const std::uint32_t* reg = pairRegisters(s, field);
    bus.write32(address, reg[1]);
    bus.write32(address + 4, reg[0]);
}

} // namespace

// fabs and fneg touch only the sign bit of FRn, whatever FPSCR.PR: for an
// even n that is the sign of DRn, and GCC uses an odd n in double-precision
// mode to change the sign of a single-precision value.
void abs(Sh4State& s, unsigned n) { s.fr[n] &= 0x7FFFFFFFu; }
void neg(Sh4State& s, unsigned n) { s.fr[n] ^= 0x80000000u; }

void sqrt(Sh4State& s, unsigned n) {
    requireEven(s, "fsqrt", n);
    Rounding rounding(s);
    if (doublePrecision(s)) {
        writeDouble(s, n, std::sqrt(inPair(s, n)));
    } else {
        writeSingle(s, n, std::sqrt(in(s, n)));
    }
}

// fsrra, fsca, fipr, ftrv and fmac are single-precision instructions; with
// FPSCR.PR set the SH-4 leaves them undefined and this runtime computes the
// single-precision result anyway.
void srra(Sh4State& s, unsigned n) {
    Rounding rounding(s);
    writeSingle(s, n, 1.0f / std::sqrt(in(s, n)));
}

void ldi0(Sh4State& s, unsigned n) { s.fr[n] = 0x00000000u; }
void ldi1(Sh4State& s, unsigned n) { s.fr[n] = 0x3F800000u; }

void float_from_fpul(Sh4State& s, unsigned n) {
    requireEven(s, "float", n);
    const auto value = static_cast<std::int32_t>(s.fpul);
    if (doublePrecision(s)) {
        setPairBits(s, n, static_cast<double>(value));
    } else {
        Rounding rounding(s);
        writeSingle(s, n, static_cast<float>(value));
    }
}

void trc(Sh4State& s, unsigned n) {
    requireEven(s, "ftrc", n);
    s.fpul = doublePrecision(s) ? truncateToInt(inPair(s, n)) : truncateToInt(in(s, n));
}

void cnvsd(Sh4State& s, unsigned n) {
    writeDouble(s, conversionPair(n, "fcnvsd"), static_cast<double>(flush(s, std::bit_cast<float>(s.fpul))));
}

void cnvds(Sh4State& s, unsigned n) {
    const double pair = inPair(s, conversionPair(n, "fcnvds"));
    Rounding rounding(s);
    const float value = static_cast<float>(pair);
    s.fpul = std::isnan(value) ? kSingleNan : std::bit_cast<std::uint32_t>(flush(s, value));
}

// fsca: the low 16 bits of FPUL are the angle, 0x10000 being a full turn.
// The quadrant is applied exactly, so multiples of a quarter turn give
// exact zeros and ones.
void sca(Sh4State& s, unsigned n) {
    constexpr double kStep = 6.283185307179586476925286766559 / 65536.0;
    const std::uint32_t angle = s.fpul & 0xFFFFu;
    const double x = double(angle & 0x3FFFu) * kStep;
    const double sine = std::sin(x);
    const double cosine = std::cos(x);
    double resultSin = sine, resultCos = cosine;
    switch (angle >> 14) {
    case 0: break;
    case 1: resultSin = cosine; resultCos = -sine; break;
    case 2: resultSin = -sine; resultCos = -cosine; break;
    case 3: resultSin = -cosine; resultCos = sine; break;
    }
    n &= 14u;
    s.fr[n] = std::bit_cast<std::uint32_t>(static_cast<float>(resultSin) + 0.0f);
    s.fr[n + 1] = std::bit_cast<std::uint32_t>(static_cast<float>(resultCos) + 0.0f);
}

// fipr FVm,FVn: the field holds n in its upper two bits and m in its lower
// two. The products are summed at double precision and rounded once, which
// is at least as accurate as the SH-4's internal sum.
void ipr(Sh4State& s, unsigned n) {
    const unsigned vn = (n >> 2) * 4u;
    const unsigned vm = (n & 3u) * 4u;
    double sum = 0.0;
    for (unsigned i = 0; i < 4; ++i) sum += double(in(s, vm + i)) * double(in(s, vn + i));
    Rounding rounding(s);
    writeSingle(s, vn + 3, static_cast<float>(sum));
}

// ftrv XMTRX,FVn: XMTRX is XF0 to XF15 in column order.
void trv(Sh4State& s, unsigned n) {
    const unsigned vn = (n >> 2) * 4u;
    double result[4];
    for (unsigned row = 0; row < 4; ++row) {
        double sum = 0.0;
        for (unsigned col = 0; col < 4; ++col) {
            sum += double(flush(s, std::bit_cast<float>(s.xf[col * 4 + row]))) * double(in(s, vn + col));
        }
        result[row] = sum;
    }
    Rounding rounding(s);
    for (unsigned row = 0; row < 4; ++row) writeSingle(s, vn + row, static_cast<float>(result[row]));
}

void detail::arithGeneral(Sh4State& s, Arith op, unsigned n, unsigned m) {
    requireEven(s, arithName(op), n);
    requireEven(s, arithName(op), m);
    Rounding rounding(s);
    if (doublePrecision(s)) {
        writeDouble(s, n, detail::apply(op, inPair(s, n), inPair(s, m)));
    } else {
        writeSingle(s, n, detail::apply(op, in(s, n), in(s, m)));
    }
}

bool detail::cmpEqGeneral(Sh4State& s, unsigned n, unsigned m) {
    requireEven(s, "fcmp/eq", n);
    requireEven(s, "fcmp/eq", m);
    return doublePrecision(s) ? inPair(s, n) == inPair(s, m) : in(s, n) == in(s, m);
}

bool detail::cmpGtGeneral(Sh4State& s, unsigned n, unsigned m) {
    requireEven(s, "fcmp/gt", n);
    requireEven(s, "fcmp/gt", m);
    return doublePrecision(s) ? inPair(s, n) > inPair(s, m) : in(s, n) > in(s, m);
}

// fmac FR0,FRm,FRn: one rounding of FR0 * FRm + FRn.
void detail::macGeneral(Sh4State& s, unsigned n, unsigned m) {
    Rounding rounding(s);
    writeSingle(s, n, std::fma(in(s, 0), in(s, m), in(s, n)));
}

void rchg(Sh4State& s) { s.set_fpscr(s.fpscr ^ kFpscrFr); }
void schg(Sh4State& s) { s.set_fpscr(s.fpscr ^ kFpscrSz); }

void mov_rr(Sh4State& s, unsigned n, unsigned m) {
    if (pairMoves(s)) {
        const std::uint32_t* from = pairRegisters(s, m);
        const std::uint32_t high = from[0], low = from[1];
        std::uint32_t* to = pairRegisters(s, n);
        to[0] = high;
        to[1] = low;
    } else {
        s.fr[n] = s.fr[m];
    }
}

void detail::loadGeneral(Sh4State& s, Sh4Bus& bus, unsigned n, std::uint32_t address) {
    if (pairMoves(s)) {
        loadPair(s, bus, n, address);
    } else {
        s.fr[n] = bus.read32(address);
    }
}

void detail::storeGeneral(Sh4State& s, Sh4Bus& bus, unsigned m, std::uint32_t address) {
    if (pairMoves(s)) {
        storePair(s, bus, m, address);
    } else {
        bus.write32(address, s.fr[m]);
    }
}

} // namespace zr::sh4::fpu
