/*
 * Puts operands into an SH-4 state, calls one floating-point operation and compares the registers,
 * FPUL or memory afterwards, often bit for bit. The mode bits in FPSCR decide what a register
 * number means: a single register, a double-precision pair, or a pair of the other bank. Tests
 * therefore call set_fpscr first and then the operation. State carries over from step to step
 * within a test, so many steps work on the result of an earlier one and cannot be reordered.
 * Operand numbers are passed destination first, the reverse of the assembly spelling.
 */
#include "sh4/fpu_ops.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <stdexcept>

namespace zr::sh4::fpu {
namespace {

// SetUp clears FPSCR, so a test that sets no mode runs in single precision, rounds to nearest,
// keeps denormals and moves four bytes at a time.
struct FpuFixture : ::testing::Test {
    Sh4State s;
    Sh4Bus bus;
    void SetUp() override { s.set_fpscr(0); }
    // The register file holds raw bits, so values go in and out by bit_cast; a plain assignment
    // would convert the number to an integer.
    void single(unsigned n, float v) { s.fr[n] = std::bit_cast<std::uint32_t>(v); }
    float single(unsigned n) const { return std::bit_cast<float>(s.fr[n]); }
    // A double lies with its high word in the lower-numbered register: 1.0 is 0x3FF0000000000000,
    // so fr[n] gets 0x3FF00000 and fr[n + 1] gets 0. n must be at most 14, or the second write
    // leaves the bank.
    void pair(unsigned n, double v) {
        const auto bits = std::bit_cast<std::uint64_t>(v);
        s.fr[n] = static_cast<std::uint32_t>(bits >> 32);
        s.fr[n + 1] = static_cast<std::uint32_t>(bits);
    }
    double pair(unsigned n) const { return std::bit_cast<double>((std::uint64_t(s.fr[n]) << 32) | s.fr[n + 1]); }
};

TEST_F(FpuFixture, ArithmeticFollowsPrecisionMode) {
    // These operands and the four results are exact binary fractions, so plain equality is enough.
    // FR1 is both operand and result: 1.5 + 0.25 = 1.75, times 0.25 = 0.4375, minus 0.25 = 0.1875,
    // divided by 0.25 = 0.75.
    single(1, 1.5f);
    single(2, 0.25f);
    arith(s, Arith::add, 1, 2);
    EXPECT_EQ(single(1), 1.75f);
    arith(s, Arith::mul, 1, 2);
    EXPECT_EQ(single(1), 0.4375f);
    arith(s, Arith::sub, 1, 2);
    EXPECT_EQ(single(1), 0.1875f);
    arith(s, Arith::div, 1, 2);
    EXPECT_EQ(single(1), 0.75f);

    s.set_fpscr(kFpscrPr);
    pair(2, 1.0);
    pair(4, 3.0);
    arith(s, Arith::div, 2, 4);
    EXPECT_EQ(pair(2), 1.0 / 3.0) << "double precision keeps all 53 bits";
    // The question is whether the first register named is the greater: DR4 holds 3.0 and DR2 holds
    // 1/3.
    EXPECT_TRUE(cmp_gt(s, 4, 2));
    EXPECT_FALSE(cmp_eq(s, 4, 2));
    sqrt(s, 4);
    EXPECT_EQ(pair(4), std::sqrt(3.0));
    neg(s, 4);
    EXPECT_EQ(pair(4), -std::sqrt(3.0));
    abs(s, 4);
    EXPECT_EQ(pair(4), std::sqrt(3.0));
}

TEST_F(FpuFixture, RoundTowardsZeroWhenRmIsOne) {
    single(0, 1.0f);
    single(1, 3.0f);
    // FR2 gets its own 1.0 because the first division replaces the one in FR0.
    single(2, 1.0f);
    arith(s, Arith::div, 0, 1);
    EXPECT_EQ(s.fr[0], 0x3EAAAAABu) << "nearest rounds 1/3 up";
    s.set_fpscr(1);
    arith(s, Arith::div, 2, 1);
    EXPECT_EQ(s.fr[2], 0x3EAAAAAAu) << "RM=1 truncates";
    // The nearest single to the square root of 2 lies just below the true value, so truncation
    // gives the same bits as rounding to nearest.
    single(3, 2.0f);
    sqrt(s, 3);
    EXPECT_EQ(s.fr[3], 0x3FB504F3u);
}

TEST_F(FpuFixture, DenormalsFlushToZeroUnderDn) {
    s.set_fpscr(kFpscrDn);
    // The smallest normal single is 2^-126; halved it is 2^-127, which only a denormal can hold,
    // so DN turns the result into zero.
    single(1, std::numeric_limits<float>::min());
    single(2, 0.5f);
    arith(s, Arith::mul, 1, 2);
    EXPECT_EQ(s.fr[1], 0u);
    s.fr[3] = 0x80000001u; // smallest negative denormal
    single(4, 1.0f);
    arith(s, Arith::add, 4, 3);
    EXPECT_EQ(single(4), 1.0f);
    s.set_fpscr(0);
    // FR1 has to be loaded again since the flushed product left it zero; FR2 still holds 0.5.
    single(1, std::numeric_limits<float>::min());
    arith(s, Arith::mul, 1, 2);
    EXPECT_NE(s.fr[1], 0u) << "without DN the denormal result stays";
}

// The expected value is the raw content of FPUL, so negative results are written in two's
// complement: -1.9 becomes -1, or 0xFFFFFFFF.
struct TruncCase {
    float value;
    std::uint32_t want;
};

TEST_F(FpuFixture, FtrcTruncatesAndSaturatesOutOfRangeAndNan) {
    // The rows sit on both sides of the limits. 2147483520 is the largest single below 2^31 and
    // still fits, as 0x7FFFFF80, while 2^31 itself is one too many and becomes 0x7FFFFFFF. -2^31
    // fits exactly. A NaN of either sign gives the negative limit.
    const TruncCase cases[] = {
        {1.9f, 1u},
        {-1.9f, 0xFFFFFFFFu},
        {2147483520.0f, 0x7FFFFF80u},
        {2147483648.0f, 0x7FFFFFFFu},
        {-2147483648.0f, 0x80000000u},
        {-4.0e9f, 0x80000000u},
        {std::numeric_limits<float>::infinity(), 0x7FFFFFFFu},
        {-std::numeric_limits<float>::infinity(), 0x80000000u},
        {std::numeric_limits<float>::quiet_NaN(), 0x80000000u},
        {-std::numeric_limits<float>::quiet_NaN(), 0x80000000u},
    };
    for (const TruncCase& c : cases) {
        single(5, c.value);
        trc(s, 5);
        EXPECT_EQ(s.fpul, c.want) << c.value;
    }
    // In double precision the source is a pair but the result is still a 32-bit integer, so 3e10
    // saturates; -123456789.75 loses its fraction towards zero rather than going down to
    // -123456790.
    s.set_fpscr(kFpscrPr);
    pair(6, 3e10);
    trc(s, 6);
    EXPECT_EQ(s.fpul, 0x7FFFFFFFu);
    pair(6, -123456789.75);
    trc(s, 6);
    EXPECT_EQ(s.fpul, static_cast<std::uint32_t>(-123456789));
}

TEST_F(FpuFixture, ConversionsBetweenFpulAndRegisters) {
    // FPUL is read as a signed integer here, so 0xFFFFFFF9 becomes -7.0.
    s.fpul = static_cast<std::uint32_t>(-7);
    float_from_fpul(s, 3);
    EXPECT_EQ(single(3), -7.0f);
    // This is 2^24 + 1, which needs 25 significant bits. A single has 24, so the tie goes to the
    // even neighbour 16777216; the double below holds it exactly.
    s.fpul = 16777217; // not representable in single precision
    float_from_fpul(s, 3);
    EXPECT_EQ(single(3), 16777216.0f);
    s.set_fpscr(kFpscrPr);
    float_from_fpul(s, 4);
    EXPECT_EQ(pair(4), 16777217.0);
    // For cnvsd FPUL holds the bits of a single, not an integer. Widening is exact, so the result
    // equals 0.1f widened and not the double 0.1.
    s.fpul = std::bit_cast<std::uint32_t>(0.1f);
    cnvsd(s, 6);
    EXPECT_EQ(pair(6), static_cast<double>(0.1f));
    pair(8, 0.1);
    cnvds(s, 8);
    EXPECT_EQ(s.fpul, std::bit_cast<std::uint32_t>(0.1f));
    // PR is still set from here to the end, yet lds, sts, ldi1 and ldi0 work on one single
    // register, odd numbers included, and lds and sts copy bits without converting them.
    single(9, 2.5f);
    lds(s, 9);
    EXPECT_EQ(s.fpul, std::bit_cast<std::uint32_t>(2.5f));
    s.fpul = 0x12345678u;
    sts(s, 10);
    EXPECT_EQ(s.fr[10], 0x12345678u);
    ldi1(s, 11);
    EXPECT_EQ(single(11), 1.0f);
    ldi0(s, 11);
    EXPECT_EQ(s.fr[11], 0u);
}

// GCC, in double-precision mode, changes the sign of a single-precision
// value held in an odd register with fabs or fneg and no mode switch.
TEST_F(FpuFixture, FabsAndFnegChangeTheSignOfFrnInEitherMode) {
    for (const std::uint32_t mode : {0u, kFpscrPr}) {
        for (const unsigned n : {0u, 1u, 14u, 15u}) {
            SCOPED_TRACE(testing::Message() << "PR " << (mode != 0) << ", FR" << n);
            s.set_fpscr(mode);
            // Each register has the sign bit set and its own low bits, so a write to a wrong
            // register, or to the other half of a pair, shows up in the loop below.
            for (unsigned r = 0; r < 16; ++r) s.fr[r] = 0xC0000000u + r;
            abs(s, n);
            EXPECT_EQ(s.fr[n], 0x40000000u + n);
            // An odd number of negations must end with the sign set again: 0x4000000E becomes
            // 0xC000000E, back, and 0xC000000E once more.
            neg(s, n);
            neg(s, n);
            neg(s, n);
            EXPECT_EQ(s.fr[n], 0xC0000000u + n);
            for (unsigned r = 0; r < 16; ++r) {
                if (r == n) continue;
                EXPECT_EQ(s.fr[r], 0xC0000000u + r) << "FR" << r << " is not touched";
            }
        }
    }
}

// With FPSCR.PR set, an odd register where a pair is named is an illegal
// instruction (as qemu-sh4 has it); with PR clear the same fields are
// single-precision registers, except for the conversions, which always
// name a pair.
TEST_F(FpuFixture, OddPairsInDoublePrecisionAreIllegal) {
    // The table puts the odd register in the destination, in the source and in both. The names are
    // in assembly order, source first, so fadd DR1,DR2 is the call with 2, 1.
    const struct {
        const char* name;
        std::function<void(Sh4State&)> run;
    } cases[] = {
        {"fadd DR1,DR2", [](Sh4State& st) { arith(st, Arith::add, 2, 1); }},
        {"fsub DR2,DR3", [](Sh4State& st) { arith(st, Arith::sub, 3, 2); }},
        {"fmul DR1,DR1", [](Sh4State& st) { arith(st, Arith::mul, 1, 1); }},
        {"fdiv DR4,DR5", [](Sh4State& st) { arith(st, Arith::div, 5, 4); }},
        {"fcmp/eq DR1,DR2", [](Sh4State& st) { cmp_eq(st, 2, 1); }},
        {"fcmp/gt DR2,DR3", [](Sh4State& st) { cmp_gt(st, 3, 2); }},
        {"fsqrt DR3", [](Sh4State& st) { sqrt(st, 3); }},
        {"float FPUL,DR5", [](Sh4State& st) { float_from_fpul(st, 5); }},
        {"ftrc DR7,FPUL", [](Sh4State& st) { trc(st, 7); }},
        {"fcnvsd FPUL,FR3", [](Sh4State& st) { cnvsd(st, 3); }},
        {"fcnvds FR15,FPUL", [](Sh4State& st) { cnvds(st, 15); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // These are distinct positive normal singles, from 1.0 in FR0 to 3.75 in FR15, so the
        // single-precision run further down has ordinary operands.
        for (unsigned r = 0; r < 16; ++r) s.fr[r] = 0x3F800000u + (r << 20);
        s.fpul = 3;
        // The copy is taken before the call so that the loop after it can show that the illegal
        // instruction threw before changing a register.
        const Sh4State before = s;
        s.set_fpscr(kFpscrPr);
        EXPECT_THROW(
            {
                try {
                    c.run(s);
                } catch (const std::runtime_error& e) {
                    // rfind with position 0 tests for a prefix. The exception is thrown on
                    // afterwards because EXPECT_THROW has to see it too.
                    EXPECT_EQ(std::string(e.what()).rfind("illegal SH-4 instruction: ", 0), 0u) << e.what();
                    throw;
                }
            },
            std::runtime_error);
        for (unsigned r = 0; r < 16; ++r) EXPECT_EQ(s.fr[r], before.fr[r]) << "FR" << r;
        s.set_fpscr(0);
        // Only fcnvsd and fcnvds begin with "fcnv"; float and ftrc fall in the other branch, since
        // they accept an odd register once PR is clear.
        if (std::string(c.name).rfind("fcnv", 0) == 0) {
            EXPECT_THROW(c.run(s), std::runtime_error) << "the conversions name a pair in either mode";
        } else {
            EXPECT_NO_THROW(c.run(s)) << "single precision";
        }
    }
}

TEST_F(FpuFixture, MacIsFusedAndSrraIsTheReciprocalSquareRoot) {
    single(0, 1.0f + 0x1p-12f);
    single(1, 1.0f - 0x1p-12f);
    single(2, -1.0f);
    mac(s, 2, 1); // FR2 = FR0 * FR1 + FR2 = -2^-24 exactly only if fused
    EXPECT_EQ(single(2), -0x1p-24f);
    // The reciprocal square root of 4.0 is 0.5, which a single holds exactly, so no tolerance is
    // needed.
    single(3, 4.0f);
    srra(s, 3);
    EXPECT_EQ(single(3), 0.5f);
}

TEST_F(FpuFixture, FscaGivesExactQuadrantsAndSineCosinePairs) {
    // A full turn is 0x10000, so 0x4000 is a quarter turn. The sine goes to the register named and
    // the cosine to the next one; 0x14000 is one turn and a quarter and must match 0x4000.
    struct { std::uint32_t angle; float sine, cosine; } cases[] = {
        {0x0000u, 0.0f, 1.0f},
        {0x4000u, 1.0f, 0.0f},
        {0x8000u, 0.0f, -1.0f},
        {0xC000u, -1.0f, 0.0f},
        {0x14000u, 1.0f, 0.0f}, // only the low 16 bits count
    };
    for (const auto& c : cases) {
        s.fpul = c.angle;
        sca(s, 4);
        EXPECT_EQ(single(4), c.sine) << std::hex << c.angle;
        EXPECT_EQ(single(5), c.cosine) << std::hex << c.angle;
    }
    // An eighth of a turn gives the square root of 1/2 for both, which has no exact single, hence
    // the tolerance.
    s.fpul = 0x2000u;
    sca(s, 4);
    EXPECT_NEAR(single(4), 0.70710678f, 1e-7f);
    EXPECT_NEAR(single(5), 0.70710678f, 1e-7f);
}

TEST_F(FpuFixture, FiprAndFtrvWorkOnVectorsAndTheBackBankMatrix) {
    const float v[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    const float w[4] = {0.5f, -1.0f, 2.0f, 0.25f};
    for (unsigned i = 0; i < 4; ++i) {
        single(4 + i, v[i]);
        single(12 + i, w[i]);
    }
    // The field packs two vector numbers as n * 4 + m, and vector number k starts at FR(4k): 1 is
    // FR4 to FR7 and 3 is FR12 to FR15. The sum, 5.5, replaces the 4.0 in FR7.
    ipr(s, (1u << 2) | 3u); // fipr FV12,FV4: field n=1, m=3
    EXPECT_EQ(single(7), 0.5f - 2.0f + 6.0f + 1.0f);
    EXPECT_EQ(single(4), 1.0f) << "only the last element changes";

    // XMTRX: a matrix that swaps x and y and doubles z.
    std::fill(std::begin(s.xf), std::end(s.xf), 0u);
    // The matrix is stored by columns: row i, column j is at xf[4 * j + i].
    s.xf[1] = std::bit_cast<std::uint32_t>(1.0f);  // row 1, column 0
    s.xf[4] = std::bit_cast<std::uint32_t>(1.0f);  // row 0, column 1
    s.xf[10] = std::bit_cast<std::uint32_t>(2.0f); // row 2, column 2
    s.xf[15] = std::bit_cast<std::uint32_t>(1.0f);
    for (unsigned i = 0; i < 4; ++i) single(8 + i, v[i]);
    // The swap shows that the whole vector is read before any element is written: if FR8 were
    // replaced by 2.0 first, FR9 would also come out as 2.0 and not 1.0.
    trv(s, (2u << 2) | 1u); // ftrv XMTRX,FV8
    EXPECT_EQ(single(8), 2.0f);
    EXPECT_EQ(single(9), 1.0f);
    EXPECT_EQ(single(10), 6.0f);
    EXPECT_EQ(single(11), 4.0f);
}

TEST_F(FpuFixture, FrchgAndFschgToggleModes) {
    // The two marks tell the banks apart: the first rchg must bring the 2 into fr, and the second
    // must bring the 1 back.
    s.fr[0] = 1;
    s.xf[0] = 2;
    rchg(s);
    EXPECT_EQ(s.fpscr & kFpscrFr, kFpscrFr);
    EXPECT_EQ(s.fr[0], 2u);
    schg(s);
    EXPECT_EQ(s.fpscr & kFpscrSz, kFpscrSz);
    schg(s);
    rchg(s);
    EXPECT_EQ(s.fpscr, 0u);
    EXPECT_EQ(s.fr[0], 1u);
}

TEST_F(FpuFixture, SingleMovesUseFourBytes) {
    s.r[1] = 0x0C000100u;
    s.r[0] = 8;
    bus.write32(0x0C000100u, 0x3F800000u);
    // Loads name the FR register first and the address register second; stores take them the other
    // way round.
    mov_load_post(s, bus, 3, 1);
    EXPECT_EQ(s.fr[3], 0x3F800000u);
    EXPECT_EQ(s.r[1], 0x0C000104u);
    s.r[2] = 0x0C000200u;
    // R2 is lowered before the store, so the word lands at 0x0C0001FC and not at 0x0C000200.
    mov_store_pre(s, bus, 2, 3);
    EXPECT_EQ(s.r[2], 0x0C0001FCu);
    EXPECT_EQ(bus.read32(0x0C0001FCu), 0x3F800000u);
    // The address is R0 + R2 = 8 + 0x0C0001FC = 0x0C000204, and the indexed load after it reads
    // the same word back.
    mov_store_idx(s, bus, 2, 3);
    EXPECT_EQ(bus.read32(0x0C000204u), 0x3F800000u);
    mov_load_idx(s, bus, 4, 2);
    EXPECT_EQ(s.fr[4], 0x3F800000u);
    mov_rr(s, 5, 4);
    EXPECT_EQ(s.fr[5], 0x3F800000u);
    mov_store(s, bus, 1, 5);
    EXPECT_EQ(bus.read32(0x0C000104u), 0x3F800000u);
    mov_load(s, bus, 6, 1);
    EXPECT_EQ(s.fr[6], 0x3F800000u);
}

// With FPSCR.SZ set, fmov moves 64-bit pairs: an odd register field names
// XDn of the other bank; memory holds the pair little-endian.
TEST_F(FpuFixture, PairMovesReachTheOtherBankAndUseEightBytes) {
    s.set_fpscr(kFpscrSz);
    s.r[1] = 0x0C000100u;
    bus.write32(0x0C000100u, 0x11111111u);
    bus.write32(0x0C000104u, 0x22222222u);
    // The even register takes the high word, which little-endian memory keeps at the higher
    // address, so FR2 comes from 0x0C000104 and FR3 from 0x0C000100.
    mov_load_post(s, bus, 2, 1); // fmov.d @r1+,dr2
    EXPECT_EQ(s.fr[2], 0x22222222u);
    EXPECT_EQ(s.fr[3], 0x11111111u);
    EXPECT_EQ(s.r[1], 0x0C000108u);
    // The lowest bit of the field selects the other bank and the rest names the pair: 5 is XD4,
    // stored in xf[4] and xf[5].
    mov_rr(s, 5, 2); // fmov dr2,xd4
    EXPECT_EQ(s.xf[4], 0x22222222u);
    EXPECT_EQ(s.xf[5], 0x11111111u);
    mov_rr(s, 8, 5); // fmov xd4,dr8
    EXPECT_EQ(s.fr[8], 0x22222222u);
    EXPECT_EQ(s.fr[9], 0x11111111u);
    s.r[2] = 0x0C000200u;
    mov_store_pre(s, bus, 2, 5); // fmov.d xd4,@-r2
    EXPECT_EQ(s.r[2], 0x0C0001F8u);
    EXPECT_EQ(bus.read32(0x0C0001F8u), 0x11111111u);
    EXPECT_EQ(bus.read32(0x0C0001FCu), 0x22222222u);
    s.r[0] = 0x10;
    mov_load_idx(s, bus, 11, 1); // fmov.d @(r0,r1),xd10 reads 0x0C000118
    // R1 is 0x0C000108 by now, so the address becomes 0x0C00010C, a multiple of four but not of
    // eight.
    s.r[0] = 4;
    EXPECT_THROW(mov_load_idx(s, bus, 11, 1), BusError) << "64-bit moves need eight-byte alignment";
    bus.write32(0x0C000300u, 0);
    s.r[3] = 0x0C000300u;
    mov_store(s, bus, 3, 8);
    EXPECT_EQ(bus.read32(0x0C000300u), 0x11111111u);
    EXPECT_EQ(bus.read32(0x0C000304u), 0x22222222u);
}

// The SH-4 quiet NaN has bit 22 clear, the reverse of the usual host pattern 0x7FC00000, so a host
// result passed through unchanged would fail these bit comparisons.
TEST_F(FpuFixture, NanResultsAreTheSh4QuietNan) {
    single(1, -1.0f);
    sqrt(s, 1);
    EXPECT_EQ(s.fr[1], 0x7FBFFFFFu);
    single(2, std::numeric_limits<float>::infinity());
    single(3, -std::numeric_limits<float>::infinity());
    arith(s, Arith::add, 2, 3);
    EXPECT_EQ(s.fr[2], 0x7FBFFFFFu);
    // The operand's sign and payload must not reach the product, which is the one fixed pattern.
    s.fr[4] = 0xFFC00001u; // a NaN with payload and sign
    single(5, 1.0f);
    arith(s, Arith::mul, 5, 4);
    EXPECT_EQ(s.fr[5], 0x7FBFFFFFu);
    neg(s, 4);
    EXPECT_EQ(s.fr[4], 0x7FC00001u) << "fneg only flips the sign";
    cnvsd(s, 6); // FPUL still 0
    // This is a NaN in the host's form; widening must replace it with the double pattern
    // 0x7FF7FFFFFFFFFFFF, split over FR6 and FR7.
    s.fpul = 0x7FC00000u;
    cnvsd(s, 6);
    EXPECT_EQ(s.fr[6], 0x7FF7FFFFu);
    EXPECT_EQ(s.fr[7], 0xFFFFFFFFu);
    s.set_fpscr(kFpscrPr);
    cnvds(s, 6);
    EXPECT_EQ(s.fpul, 0x7FBFFFFFu);
    EXPECT_FALSE(cmp_eq(s, 6, 6)) << "NaN is unequal to itself";
}

} // namespace
} // namespace zr::sh4::fpu
