/*
 * Pins down the exact C++ text generated for SH-4 instructions by comparing complete output
 * strings for chosen instruction words. Tables of word, offset and expected text go through
 * expectTexts, which calls emitted for a row and thereby emitInstruction, so these tests cover the
 * dispatch as well as the single emitters. Other tests call the emitters directly, to see that
 * they decline foreign words without writing and throw on rows that do not fit. A sweep over the
 * 16-bit words then checks that the opcode table and the emitters agree.
 */
#include "translator/sh4/emitters.hpp"
#include "translator/sh4/translate.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace dm::translator {
namespace {

// The offset is in bytes and shows up in the text of PC-relative moves and runtime hooks; for the
// other rows it is simply 0.
struct InstructionText {
    std::uint16_t word;
    std::uint32_t offset;
    const char* text;  // the complete output, line feeds included
};

// A fresh stream per call keeps one case's text out of the next. Exceptions from emitInstruction
// pass through to the caller, which the failure tests below depend on.
std::string emitted(std::uint16_t word, std::uint32_t offset, bool inDelaySlot = false) {
    std::ostringstream os;
    emitInstruction(os, word, offset, inDelaySlot);
    return os.str();
}

void expectTexts(const std::vector<InstructionText>& cases) {
    for (const InstructionText& c : cases) {
        // The left side is a std::string, so contents are compared, not pointers. A mismatch does
        // not stop the loop, and since failures are reported from this same line, the word in the
        // message is what identifies the row.
        EXPECT_EQ(emitted(c.word, c.offset), c.text) << "word 0x" << std::hex << c.word;
    }
}

// Besides the plain forms, the rows cover the cases where both register fields are equal: 0x6116
// must not increment after loading, and 0x2114 must store the undecremented value. The largest
// displacements are included too: 0xD1FF at 0x10 reaches 0x10 + 255 * 4 + 4 = 0x410. 0xD101 and
// 0x9101 at 0x12 arrive at the same 0x18 by different arithmetic, the first from the aligned
// offset and the second from the offset as it is.
TEST(EmitMove, LoadsAndStores) {
    expectTexts({
        {0x6142, 0, "    r[1] = bus.read32(r[4]);\n"},
        {0x6140, 0, "    r[1] = static_cast<std::uint32_t>(static_cast<std::int8_t>(bus.read8(r[4])));\n"},
        {0x6141, 0, "    r[1] = static_cast<std::uint32_t>(static_cast<std::int16_t>(bus.read16(r[4])));\n"},
        {0x6116, 0, "    r[1] = bus.read32(r[1]);\n"},
        {0x6126, 0, "    r[1] = bus.read32(r[2]);\n    r[2] += 4u;\n"},
        {0x6124, 0, "    r[1] = static_cast<std::uint32_t>(static_cast<std::int8_t>(bus.read8(r[2])));\n    r[2] += 1u;\n"},
        {0x6125, 0, "    r[1] = static_cast<std::uint32_t>(static_cast<std::int16_t>(bus.read16(r[2])));\n    r[2] += 2u;\n"},
        {0x012E, 0, "    r[1] = bus.read32(r[2] + r[0]);\n"},
        {0x012C, 0, "    r[1] = static_cast<std::uint32_t>(static_cast<std::int8_t>(bus.read8(r[2] + r[0])));\n"},
        {0x5F0F, 0, "    r[15] = bus.read32(r[0] + 60u);\n"},
        {0x8423, 0, "    r[0] = static_cast<std::uint32_t>(static_cast<std::int8_t>(bus.read8(r[2] + 3u)));\n"},
        {0x8523, 0, "    r[0] = static_cast<std::uint32_t>(static_cast<std::int16_t>(bus.read16(r[2] + 6u)));\n"},
        {0xC5FF, 0, "    r[0] = static_cast<std::uint32_t>(static_cast<std::int16_t>(bus.read16(s.gbr + 510u)));\n"},
        {0xC402, 0, "    r[0] = static_cast<std::uint32_t>(static_cast<std::int8_t>(bus.read8(s.gbr + 2u)));\n"},
        {0xC602, 0, "    r[0] = bus.read32(s.gbr + 8u);\n"},
        {0xD101, 0x12, "    r[1] = bus.read32((alias + 0x18u));\n"},
        {0xC701, 0x12, "    r[0] = (alias + 0x18u);\n"},
        {0x9101, 0x12, "    r[1] = static_cast<std::uint32_t>(static_cast<std::int16_t>(bus.read16((alias + 0x18u))));\n"},
        {0xD1FF, 0x10, "    r[1] = bus.read32((alias + 0x410u));\n"},
        {0x2122, 0, "    bus.write32(r[1], r[2]);\n"},
        {0x2120, 0, "    bus.write8(r[1], static_cast<std::uint8_t>(r[2]));\n"},
        {0x2121, 0, "    bus.write16(r[1], static_cast<std::uint16_t>(r[2]));\n"},
        {0x2126, 0, "    { const std::uint32_t a = r[1] - 4u; bus.write32(a, r[2]); r[1] = a; }\n"},
        {0x2114, 0, "    { const std::uint32_t a = r[1] - 1u; bus.write8(a, static_cast<std::uint8_t>(r[1])); r[1] = a; }\n"},
        {0x0125, 0, "    bus.write16(r[1] + r[0], static_cast<std::uint16_t>(r[2]));\n"},
        {0x1123, 0, "    bus.write32(r[1] + 12u, r[2]);\n"},
        {0x8121, 0, "    bus.write16(r[2] + 2u, static_cast<std::uint16_t>(r[0]));\n"},
        {0x8025, 0, "    bus.write8(r[2] + 5u, static_cast<std::uint8_t>(r[0]));\n"},
        {0xC203, 0, "    bus.write32(s.gbr + 12u, r[0]);\n"},
        {0xC0FF, 0, "    bus.write8(s.gbr + 255u, static_cast<std::uint8_t>(r[0]));\n"},
    });
}

// Two ways of declining are covered, an operation that is not a memory move and a word without a
// table row. The stream is checked once at the end, so partial text from one of the three calls
// would show.
TEST(EmitMove, WritesOnlyMemoryMoves) {
    std::ostringstream os;
    EXPECT_FALSE(emitMove(os, 0x6123, 0));  // mov r2,r1
    EXPECT_FALSE(emitMove(os, 0xE105, 0));  // mov #5,r1
    EXPECT_FALSE(emitMove(os, 0xFFFF, 0));
    EXPECT_EQ(os.str(), "");
}

// Immediates are signed bytes: 0x80 gives -128 and 0xFF gives -1, and the cast makes the addition
// wrap modulo 2^32. In the one-bit shifts t must be taken before the register changes, because the
// shift drops the very bit that t receives. The decrement-and-test form is the opposite case,
// where t describes the new value. 0x0009 is a nop and gives an empty text.
TEST(EmitInstruction, SimpleForms) {
    expectTexts({
        {0xE1FF, 0, "    r[1] = static_cast<std::uint32_t>(-1);\n"},
        {0xE105, 0, "    r[1] = static_cast<std::uint32_t>(5);\n"},
        {0xE180, 0, "    r[1] = static_cast<std::uint32_t>(-128);\n"},
        {0x7F08, 0, "    r[15] += static_cast<std::uint32_t>(8);\n"},
        {0x0008, 0, "    t = false;\n"},
        {0x0018, 0, "    t = true;\n"},
        {0x3120, 0, "    t = r[1] == r[2];\n"},
        {0x4110, 0, "    t = --r[1] == 0;\n"},
        {0x0129, 0, "    r[1] = static_cast<std::uint32_t>(t);\n"},
        {0x4100, 0, "    t = (r[1] & 0x80000000u) != 0;\n    r[1] <<= 1;\n"},
        {0x4101, 0, "    t = (r[1] & 1u) != 0;\n    r[1] >>= 1;\n"},
        {0x4108, 0, "    r[1] <<= 2;\n"},
        {0x4118, 0, "    r[1] <<= 8;\n"},
        {0x4128, 0, "    r[1] <<= 16;\n"},
        {0x4109, 0, "    r[1] >>= 2;\n"},
        {0x4119, 0, "    r[1] >>= 8;\n"},
        {0x4129, 0, "    r[1] >>= 16;\n"},
        {0x2129, 0, "    r[1] &= r[2];\n"},
        {0x212A, 0, "    r[1] ^= r[2];\n"},
        {0x212B, 0, "    r[1] |= r[2];\n"},
        {0x3128, 0, "    r[1] -= r[2];\n"},
        {0x312C, 0, "    r[1] += r[2];\n"},
        {0x6123, 0, "    r[1] = r[2];\n"},
        {0x0009, 0, ""},
    });
}

// The carry forms add in two steps and check both for wrapping. With a = 0xFFFFFFFF, r[2] = 0 and
// t set, x stays 0xFFFFFFFF and v becomes 0, so x > v reports the carry that the first comparison
// misses. The overflow forms look at the sign bits: 0x7FFFFFFF + 1 has operands of equal sign and
// a result of the other sign, which sets t.
TEST(EmitAlu, ArithmeticAndLogic) {
    // Immediates differ by instruction: the logical forms zero-extend the byte, so 0xC9FF masks
    // with 0xff, while the compare 0x88FF sign-extends it to -1. The memory forms compute the
    // address once and use it for both the read and the write. 0x212C sets t when at least one
    // byte of the two registers matches, since equal bytes leave a zero byte in the exclusive or.
    // 0x6128 swaps the low two bytes and keeps the upper half: 0x11223344 becomes 0x11224433.
    expectTexts({
        {0x312E, 0, "    { const std::uint32_t a = r[1], x = a + r[2], v = x + std::uint32_t(t); t = a > x || x > v; r[1] = v; }\n"},
        {0x312F, 0, "    { const std::uint32_t a = r[1], b = r[2], v = a + b; t = ((~(a ^ b) & (a ^ v)) >> 31) != 0; r[1] = v; }\n"},
        {0x312A, 0, "    { const std::uint32_t a = r[1], x = a - r[2], v = x - std::uint32_t(t); t = a < x || x < v; r[1] = v; }\n"},
        {0x312B, 0, "    { const std::uint32_t a = r[1], b = r[2], v = a - b; t = (((a ^ b) & (a ^ v)) >> 31) != 0; r[1] = v; }\n"},
        {0x612B, 0, "    r[1] = 0u - r[2];\n"},
        {0x612A, 0, "    { const std::uint32_t x = 0u - r[2], v = x - std::uint32_t(t); t = 0u < x || x < v; r[1] = v; }\n"},
        {0x6127, 0, "    r[1] = ~r[2];\n"},
        {0xC9FF, 0, "    r[0] &= 0xffu;\n"},
        {0xCB80, 0, "    r[0] |= 0x80u;\n"},
        {0xCA01, 0, "    r[0] ^= 0x1u;\n"},
        {0xC800, 0, "    t = (r[0] & 0x0u) == 0;\n"},
        {0x2128, 0, "    t = (r[1] & r[2]) == 0;\n"},
        {0xCC10, 0, "    { const std::uint32_t a = s.gbr + r[0]; const std::uint8_t v = bus.read8(a); t = (v & 0x10u) == 0; }\n"},
        {0xCD0F, 0, "    { const std::uint32_t a = s.gbr + r[0]; const std::uint8_t v = bus.read8(a); bus.write8(a, static_cast<std::uint8_t>(v & 0xfu)); }\n"},
        {0xCF80, 0, "    { const std::uint32_t a = s.gbr + r[0]; const std::uint8_t v = bus.read8(a); bus.write8(a, static_cast<std::uint8_t>(v | 0x80u)); }\n"},
        {0xCEFF, 0, "    { const std::uint32_t a = s.gbr + r[0]; const std::uint8_t v = bus.read8(a); bus.write8(a, static_cast<std::uint8_t>(v ^ 0xffu)); }\n"},
        {0x88FF, 0, "    t = r[0] == static_cast<std::uint32_t>(-1);\n"},
        {0x887F, 0, "    t = r[0] == static_cast<std::uint32_t>(127);\n"},
        {0x3123, 0, "    t = std::int32_t(r[1]) >= std::int32_t(r[2]);\n"},
        {0x3127, 0, "    t = std::int32_t(r[1]) > std::int32_t(r[2]);\n"},
        {0x3126, 0, "    t = r[1] > r[2];\n"},
        {0x3122, 0, "    t = r[1] >= r[2];\n"},
        {0x4115, 0, "    t = std::int32_t(r[1]) > 0;\n"},
        {0x4111, 0, "    t = std::int32_t(r[1]) >= 0;\n"},
        {0x212C, 0, "    { const std::uint32_t x = r[1] ^ r[2]; t = !(x & 0xFF000000u) || !(x & 0x00FF0000u) || !(x & 0x0000FF00u) || !(x & 0x000000FFu); }\n"},
        {0x612E, 0, "    r[1] = static_cast<std::uint32_t>(static_cast<std::int8_t>(r[2] & 0xFFu));\n"},
        {0x612F, 0, "    r[1] = static_cast<std::uint32_t>(static_cast<std::int16_t>(r[2] & 0xFFFFu));\n"},
        {0x612C, 0, "    r[1] = r[2] & 0xFFu;\n"},
        {0x612D, 0, "    r[1] = r[2] & 0xFFFFu;\n"},
        {0x6128, 0, "    { const std::uint32_t v = r[2]; r[1] = (v & 0xFFFF0000u) | ((v & 0xFFu) << 8) | ((v >> 8) & 0xFFu); }\n"},
        {0x6129, 0, "    { const std::uint32_t v = r[2]; r[1] = (v << 16) | (v >> 16); }\n"},
        {0x212D, 0, "    r[1] = (r[2] << 16) | (r[1] >> 16);\n"},
    });
}

// The rotations copy the register to v first, because both the new register and the new t come
// from the old bits. In 0x4124 and 0x4125 the old t is also shifted in, so it must be read before
// it is overwritten.
TEST(EmitAlu, ShiftsAndRotations) {
    // The last two rows shift by a signed count in r[0]. For a negative count the right shift is
    // (~k & 31) + 1: k = -1 gives 1, and k = -32 gives 32. Shifting a 32-bit value by 32 is
    // undefined in C++, so that case is written separately, as a shift by 31 that fills with the
    // sign in the arithmetic form and as 0 in the logical form.
    expectTexts({
        {0x4104, 0, "    { const std::uint32_t v = r[1]; r[1] = (v << 1) | (v >> 31); t = (v >> 31) != 0; }\n"},
        {0x4105, 0, "    { const std::uint32_t v = r[1]; r[1] = (v >> 1) | (v << 31); t = (v & 1u) != 0; }\n"},
        {0x4124, 0, "    { const std::uint32_t v = r[1]; r[1] = (v << 1) | std::uint32_t(t); t = (v >> 31) != 0; }\n"},
        {0x4125, 0, "    { const std::uint32_t v = r[1]; r[1] = (v >> 1) | (std::uint32_t(t) << 31); t = (v & 1u) != 0; }\n"},
        {0x4120, 0, "    t = (r[1] >> 31) != 0; r[1] <<= 1;\n"},
        {0x4121, 0, "    t = (r[1] & 1u) != 0; r[1] = std::uint32_t(std::int32_t(r[1]) >> 1);\n"},
        {0x410C, 0, "    { const std::int32_t k = std::int32_t(r[0]); if (k >= 0) r[1] <<= (k & 31); else { const int k2 = (~k & 31) + 1; r[1] = std::uint32_t(std::int32_t(r[1]) >> (k2 >= 32 ? 31 : k2)); } }\n"},
        {0x410D, 0, "    { const std::int32_t k = std::int32_t(r[0]); if (k >= 0) r[1] <<= (k & 31); else { const int k2 = (~k & 31) + 1; r[1] = k2 >= 32 ? 0u : r[1] >> k2; } }\n"},
    });
}

// The word multiplications cut both operands to their low 16 bits before widening them, signed for
// 0x212F and unsigned for 0x212E. The 64-bit products are split into s.mach for the upper half and
// s.macl for the lower. The two multiply-accumulate rows pass register numbers, not values, to the
// runtime.
TEST(EmitAlu, MultiplyAndDivide) {
    // The long text at 0x3124 is one division step. Take r[1] = 1, r[2] = 3 and Q, M and t clear:
    // v becomes 2, then 2 - 3 wraps to 0xFFFFFFFF, so c and q are true and t is false. In the
    // following step Q differs from M, so the divisor is added back: 0xFFFFFFFE + 3 wraps to 1, q
    // clears and t becomes true. The old Q has to be read before set_sr_bit replaces it.
    expectTexts({
        {0x0127, 0, "    s.macl = r[1] * r[2];\n"},
        {0x212F, 0, "    s.macl = std::uint32_t(std::int32_t(std::int16_t(r[1] & 0xFFFF)) * std::int32_t(std::int16_t(r[2] & 0xFFFF)));\n"},
        {0x212E, 0, "    s.macl = std::uint32_t(std::uint16_t(r[1] & 0xFFFF)) * std::uint32_t(std::uint16_t(r[2] & 0xFFFF));\n"},
        {0x312D, 0, "    { const std::int64_t v = std::int64_t(std::int32_t(r[1])) * std::int64_t(std::int32_t(r[2])); s.mach = std::uint32_t(std::uint64_t(v) >> 32); s.macl = std::uint32_t(v); }\n"},
        {0x3125, 0, "    { const std::uint64_t v = std::uint64_t(r[1]) * std::uint64_t(r[2]); s.mach = std::uint32_t(v >> 32); s.macl = std::uint32_t(v); }\n"},
        {0x012F, 0, "    zr::sh4::macLong(s, bus, 1, 2);\n"},
        {0x412F, 0, "    zr::sh4::macWord(s, bus, 1, 2);\n"},
        {0x0028, 0, "    s.mach = 0; s.macl = 0;\n"},
        {0x0048, 0, "    s.set_sr_bit(zr::sh4::kSrS, false);\n"},
        {0x0058, 0, "    s.set_sr_bit(zr::sh4::kSrS, true);\n"},
        {0x0019, 0, "    s.set_sr_bit(zr::sh4::kSrQ, false); s.set_sr_bit(zr::sh4::kSrM, false); t = false;\n"},
        {0x2127, 0, "    { const bool q = (r[1] >> 31) != 0, mb = (r[2] >> 31) != 0; s.set_sr_bit(zr::sh4::kSrQ, q); s.set_sr_bit(zr::sh4::kSrM, mb); t = q != mb; }\n"},
        {0x3124, 0,
         "    {\n"
         "        const bool oldQ = (s.sr & zr::sh4::kSrQ) != 0, mb = (s.sr & zr::sh4::kSrM) != 0;\n"
         "        bool q = (r[1] & 0x80000000u) != 0;\n"
         "        const std::uint32_t divisor = r[2];\n"
         "        std::uint32_t v = (r[1] << 1) | std::uint32_t(t);\n"
         "        const std::uint32_t before = v;\n"
         "        if (oldQ == mb) { v -= divisor; const bool c = v > before; q = oldQ ? (q ? c : !c) : (q ? !c : c); }\n"
         "        else { v += divisor; const bool c = v < before; q = oldQ ? (q ? !c : c) : (q ? c : !c); }\n"
         "        s.set_sr_bit(zr::sh4::kSrQ, q); t = q == mb; r[1] = v;\n"
         "    }\n"},
        {0x411B, 0, "    { const std::uint32_t a = r[1]; const std::uint8_t v = bus.read8(a); t = v == 0; bus.write8(a, static_cast<std::uint8_t>(v | 0x80u)); }\n"},
        {0x01C3, 0, "    bus.write32(r[1], r[0]);\n"},
    });
}

// The calls receive s and register numbers, destination first, and no text names a precision or
// transfer size, so these cannot depend on anything known at translation time. Comparisons return
// a value for the local t instead of setting it in s.
TEST(EmitFpu, FloatingPointCalls) {
    // The words ending in FD are told apart by the digit before: 3 and B select the argument-free
    // schg and rchg, 2 is sca and 5 is trv. For ipr the digit is passed undivided, so 0xF6ED hands
    // over 6 although its bits hold two vector numbers.
    expectTexts({
        {0xF12C, 0, "    zr::sh4::fpu::mov_rr(s, 1, 2);\n"},
        {0xF128, 0, "    zr::sh4::fpu::mov_load(s, bus, 1, 2);\n"},
        {0xF129, 0, "    zr::sh4::fpu::mov_load_post(s, bus, 1, 2);\n"},
        {0xF126, 0, "    zr::sh4::fpu::mov_load_idx(s, bus, 1, 2);\n"},
        {0xF12A, 0, "    zr::sh4::fpu::mov_store(s, bus, 1, 2);\n"},
        {0xF12B, 0, "    zr::sh4::fpu::mov_store_pre(s, bus, 1, 2);\n"},
        {0xF127, 0, "    zr::sh4::fpu::mov_store_idx(s, bus, 1, 2);\n"},
        {0xF120, 0, "    zr::sh4::fpu::arith(s, zr::sh4::fpu::Arith::add, 1, 2);\n"},
        {0xF121, 0, "    zr::sh4::fpu::arith(s, zr::sh4::fpu::Arith::sub, 1, 2);\n"},
        {0xF122, 0, "    zr::sh4::fpu::arith(s, zr::sh4::fpu::Arith::mul, 1, 2);\n"},
        {0xF123, 0, "    zr::sh4::fpu::arith(s, zr::sh4::fpu::Arith::div, 1, 2);\n"},
        {0xF124, 0, "    t = zr::sh4::fpu::cmp_eq(s, 1, 2);\n"},
        {0xF125, 0, "    t = zr::sh4::fpu::cmp_gt(s, 1, 2);\n"},
        {0xF12E, 0, "    zr::sh4::fpu::mac(s, 1, 2);\n"},
        {0xF3FD, 0, "    zr::sh4::fpu::schg(s);\n"},
        {0xFBFD, 0, "    zr::sh4::fpu::rchg(s);\n"},
        {0xF15D, 0, "    zr::sh4::fpu::abs(s, 1);\n"},
        {0xF14D, 0, "    zr::sh4::fpu::neg(s, 1);\n"},
        {0xF16D, 0, "    zr::sh4::fpu::sqrt(s, 1);\n"},
        {0xF17D, 0, "    zr::sh4::fpu::srra(s, 1);\n"},
        {0xF18D, 0, "    zr::sh4::fpu::ldi0(s, 1);\n"},
        {0xF19D, 0, "    zr::sh4::fpu::ldi1(s, 1);\n"},
        {0xF11D, 0, "    zr::sh4::fpu::lds(s, 1);\n"},
        {0xF10D, 0, "    zr::sh4::fpu::sts(s, 1);\n"},
        {0xF12D, 0, "    zr::sh4::fpu::float_from_fpul(s, 1);\n"},
        {0xF13D, 0, "    zr::sh4::fpu::trc(s, 1);\n"},
        {0xF2AD, 0, "    zr::sh4::fpu::cnvsd(s, 2);\n"},
        {0xF2BD, 0, "    zr::sh4::fpu::cnvds(s, 2);\n"},
        {0xF2FD, 0, "    zr::sh4::fpu::sca(s, 2);\n"},
        {0xF6ED, 0, "    zr::sh4::fpu::ipr(s, 6);\n"},
        {0xF5FD, 0, "    zr::sh4::fpu::trv(s, 5);\n"},
    });
}

// The final call writes to the same stream, which shows that the two refusals left it empty and
// still usable.
TEST(EmitFpu, WritesOnlyItsOwnWords) {
    std::ostringstream os;
    EXPECT_FALSE(emitFpu(os, 0x6123));  // mov r2,r1
    EXPECT_FALSE(emitFpu(os, 0xFFFF));
    EXPECT_EQ(os.str(), "");
    EXPECT_TRUE(emitFpu(os, 0xF12C));
    EXPECT_EQ(os.str(), "    zr::sh4::fpu::mov_rr(s, 1, 2);\n");
}

// The second-lowest digit selects the register: 0 is s.mach, 1 s.macl, 2 s.pr, 5 s.fpul and 6
// s.fpscr. Writes to the last go through set_fpscr, while reads take the field directly. In the
// store forms the value is fetched into v and the address register is lowered before the bus
// write; in the load forms the increment comes after the read.
TEST(EmitFpu, SystemRegisterMoves) {
    expectTexts({
        {0x4F22, 0, "    { const std::uint32_t v = s.pr; r[15] -= 4; bus.write32(r[15], v); }\n"},
        {0x4F26, 0, "    { const std::uint32_t v = bus.read32(r[15]); r[15] += 4; s.pr = v; }\n"},
        {0x416A, 0, "    s.set_fpscr(r[1]);\n"},
        {0x016A, 0, "    r[1] = s.fpscr;\n"},
        {0x4166, 0, "    { const std::uint32_t v = bus.read32(r[1]); r[1] += 4; s.set_fpscr(v); }\n"},
        {0x4162, 0, "    { const std::uint32_t v = s.fpscr; r[1] -= 4; bus.write32(r[1], v); }\n"},
        {0x410A, 0, "    s.mach = r[1];\n"},
        {0x411A, 0, "    s.macl = r[1];\n"},
        {0x412A, 0, "    s.pr = r[1];\n"},
        {0x415A, 0, "    s.fpul = r[1];\n"},
        {0x010A, 0, "    r[1] = s.mach;\n"},
        {0x011A, 0, "    r[1] = s.macl;\n"},
        {0x012A, 0, "    r[1] = s.pr;\n"},
        {0x015A, 0, "    r[1] = s.fpul;\n"},
        {0x4156, 0, "    { const std::uint32_t v = bus.read32(r[1]); r[1] += 4; s.fpul = v; }\n"},
        {0x4102, 0, "    { const std::uint32_t v = s.mach; r[1] -= 4; bus.write32(r[1], v); }\n"},
    });
}

// Generated code keeps the T bit in the local t, apart from s.sr. Reading sr must therefore first
// put t back with set_t, and writing it must reload t afterwards; otherwise one of the two copies
// would be stale. The comma expression lets the read form stand wherever a plain register name
// could.
TEST(EmitControl, ControlRegisterMoves) {
    // Digits 8 to F in the register field name the banked registers by their low three bits, so B
    // gives s.rbank[3]. The last digit matters as well: 0x01F2 reads s.rbank[7], but 0x01FA reads
    // s.dbr.
    expectTexts({
        {0x0102, 0, "    r[1] = (s.set_t(t), s.sr);\n"},
        {0x410E, 0, "    s.set_sr(r[1]); t = s.t();\n"},
        {0x0182, 0, "    r[1] = s.rbank[0];\n"},
        {0x01F2, 0, "    r[1] = s.rbank[7];\n"},
        {0x4F17, 0, "    { const std::uint32_t v = bus.read32(r[15]); r[15] += 4; s.gbr = v; }\n"},
        {0x4F32, 0, "    { const std::uint32_t v = s.sgr; r[15] -= 4; bus.write32(r[15], v); }\n"},
        {0x4F07, 0, "    { const std::uint32_t v = bus.read32(r[15]); r[15] += 4; s.set_sr(v); t = s.t(); }\n"},
        {0x4F03, 0, "    { const std::uint32_t v = (s.set_t(t), s.sr); r[15] -= 4; bus.write32(r[15], v); }\n"},
        {0x0112, 0, "    r[1] = s.gbr;\n"},
        {0x0122, 0, "    r[1] = s.vbr;\n"},
        {0x0132, 0, "    r[1] = s.ssr;\n"},
        {0x0142, 0, "    r[1] = s.spc;\n"},
        {0x013A, 0, "    r[1] = s.sgr;\n"},
        {0x01FA, 0, "    r[1] = s.dbr;\n"},
        {0x411E, 0, "    s.gbr = r[1];\n"},
        {0x412E, 0, "    s.vbr = r[1];\n"},
        {0x413E, 0, "    s.ssr = r[1];\n"},
        {0x414E, 0, "    s.spc = r[1];\n"},
        {0x41FA, 0, "    s.dbr = r[1];\n"},
        {0x41BE, 0, "    s.rbank[3] = r[1];\n"},
        {0x41F6, 0, "    { const std::uint32_t v = bus.read32(r[1]); r[1] += 4; s.dbr = v; }\n"},
        {0x41F2, 0, "    { const std::uint32_t v = s.dbr; r[1] -= 4; bus.write32(r[1], v); }\n"},
        {0x41C3, 0, "    { const std::uint32_t v = s.rbank[4]; r[1] -= 4; bus.write32(r[1], v); }\n"},
        {0x41D7, 0, "    { const std::uint32_t v = bus.read32(r[1]); r[1] += 4; s.rbank[5] = v; }\n"},
        {0x4123, 0, "    { const std::uint32_t v = s.vbr; r[1] -= 4; bus.write32(r[1], v); }\n"},
        {0x4127, 0, "    { const std::uint32_t v = bus.read32(r[1]); r[1] += 4; s.vbr = v; }\n"},
    });
}

// lowBits names an instruction class and is not simply the last digit of the word: 0x4F32 ends in
// 2 and is found under 3, and 0x4FF6 ends in 6 and is found under 7. A register field without a
// name and a word of another class both give the empty text.
TEST(EmitControl, ControlRegisterNames) {
    EXPECT_EQ(controlRegisterName(0x0102, 2), "sr");
    EXPECT_EQ(controlRegisterName(0x0152, 2), "");         // m = 5 names nothing
    EXPECT_EQ(controlRegisterName(0x0102, 3), "");         // wrong instruction class
    EXPECT_EQ(controlRegisterName(0x013A, 2), "s.sgr");
    EXPECT_EQ(controlRegisterName(0x4F32, 3), "s.sgr");
    EXPECT_EQ(controlRegisterName(0x4FF6, 7), "s.dbr");
    EXPECT_EQ(controlRegisterName(0x01E2, 2), "s.rbank[6]");
    std::ostringstream os;
    EXPECT_FALSE(emitControlRegisterMove(os, 0x6123));
    EXPECT_EQ(os.str(), "");
}

// The hook texts test the hook before use, so an unset one is skipped. Since a hook works on s,
// the address and T are stored there first, and t is reloaded afterwards in case the hook changed
// it. The cache hook also gets the register's value and the instruction word, by which it can tell
// the four cache instructions apart.
TEST(EmitControl, Hooks) {
    expectTexts({
        {0x0183, 0x50, "    if (s.on_cache) { s.pc = (alias + 0x50u); s.set_t(t); s.on_cache(s, r[1], 0x183u); t = s.t(); }\n"},
        {0x0F93, 0x2, "    if (s.on_cache) { s.pc = (alias + 0x2u); s.set_t(t); s.on_cache(s, r[15], 0xf93u); t = s.t(); }\n"},
        {0x02A3, 0, "    if (s.on_cache) { s.pc = (alias + 0x0u); s.set_t(t); s.on_cache(s, r[2], 0x2a3u); t = s.t(); }\n"},
        {0x03B3, 0, "    if (s.on_cache) { s.pc = (alias + 0x0u); s.set_t(t); s.on_cache(s, r[3], 0x3b3u); t = s.t(); }\n"},
        {0x0038, 0x8, "    if (s.on_ldtlb) { s.pc = (alias + 0x8u); s.set_t(t); s.on_ldtlb(s); t = s.t(); }\n"},
    });
    // A sleep in a delay slot does not end the block.
    EXPECT_EQ(emitted(0x001B, 0x12, true),
              "    if (s.on_sleep) { s.pc = (alias + 0x12u); s.set_t(t); s.on_sleep(s); t = s.t(); }\n");
}

// An illegal word is reported as illegal even in a delay slot, so that check takes precedence over
// the slot check. Besides transfers, the slot refuses PC-relative moves and loads of SR, both of
// which are accepted elsewhere.
TEST(EmitInstruction, InternalFailures) {
    struct Failure {
        std::uint16_t word;
        bool inDelaySlot;
        const char* message;
    };
    const Failure failures[] = {
        {0xFFFF, false, "illegal instruction"},
        {0xFFFF, true, "illegal instruction"},
        {0x000B, true, "instruction is illegal in a delay slot"},  // rts
        {0x8B02, true, "instruction is illegal in a delay slot"},  // bf
        {0xC320, true, "instruction is illegal in a delay slot"},  // trapa
        {0xC701, true, "instruction is illegal in a delay slot"},  // mova
        {0x9101, true, "instruction is illegal in a delay slot"},  // mov.w @(disp,PC)
        {0xD101, true, "instruction is illegal in a delay slot"},  // mov.l @(disp,PC)
        {0x4F0E, true, "instruction is illegal in a delay slot"},  // ldc r15,SR
        {0x4F07, true, "instruction is illegal in a delay slot"},  // ldc.l @r15+,SR
    };
    for (const Failure& f : failures) {
        try {
            emitted(f.word, 0, f.inDelaySlot);
            // Reached when nothing was thrown. It records a failure without leaving the loop, so
            // the remaining words are still tried.
            ADD_FAILURE() << "no failure for 0x" << std::hex << f.word;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), f.message) << std::hex << f.word;
        }
    }
}

// The guards between the table and the emitters, reached with rows that do
// not fit their words.
TEST(EmitInstruction, EmitterGuards) {
    std::ostringstream os;
    // The callable defers the emitter call until it is inside the try block. An exception of
    // another type is not caught here and ends the test as failed.
    const auto expectMessage = [](auto&& emit, const char* message) {
        try {
            emit();
            ADD_FAILURE() << "no failure, expected " << message;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), message);
        }
    };
    // The operation movL gets this row past the switch in emitMove, but its register-to-register
    // form has no case in emitMemoryMove and falls to the default there.
    const OpcodeEntry movLRegister{0xF00F, 0x6003, "mov.l", Operation::movL, OperandForm::rmRn, false};
    expectMessage([&] { emitMove(os, movLRegister, 0x6123, 0); }, "unsupported memory addressing mode");
    // The row's pattern ends in C while the word ends in D, so the word does not describe an fmov
    // of this form.
    const OpcodeEntry fmovOther{0xF00F, 0xF00C, "fmov", Operation::fmov, OperandForm::frmFrn, false};
    expectMessage([&] { emitFpu(os, fmovOther, 0xF12D); }, "unsupported fmov form");
    // The register digit of 0x413A is 3, which is not a system register that lds can name.
    const OpcodeEntry ldsAny{0xF0FF, 0x400A, "lds", Operation::lds, OperandForm::rnSr, false};
    expectMessage([&] { emitFpu(os, ldsAny, 0x413A); }, "unsupported system register");
    // This word does match the row's mask and value; what fails is its register field 5, for which
    // controlRegisterName gives an empty text.
    const OpcodeEntry stcAny{0xF00F, 0x0002, "stc", Operation::stc, OperandForm::crRn, false};
    expectMessage([&] { emitControlRegisterMove(os, stcAny, 0x0152); }, "unsupported control register");
    // Two nops make a valid page without a transfer. Position 1 counts instructions, and the
    // message gives bytes, hence 0x2u.
    const std::vector<std::uint16_t> image = {0x0009, 0x0009};
    const PageRows rows(image, 0, 2);
    expectMessage([&] { emitTransfer(TransferContext{os, rows, 1, Frame::specified}); },
                  "unknown transfer at offset 0x2u");
}

TEST(EmitInstruction, EveryLegalWordOutsideTransfersHasText) {
    // The table and the emitters agree: no legal word reaches an internal failure.
    for (std::uint32_t w = 0; w < 65536; ++w) {
        const OpcodeEntry* entry = findOpcode(static_cast<std::uint16_t>(w));
        // Words without a row are illegal by definition, and transfers belong to emitTransfer. The
        // delayed flag does not cover conditional branches that have no slot, so the branch8 form
        // is tested too.
        if (!entry || entry->delayed || entry->form == OperandForm::branch8) continue;
        if (entry->operation == Operation::trapa) continue;
        std::ostringstream os;
        // The assertion ends the sweep at the first word that throws, and the hexadecimal value in
        // the message names it.
        ASSERT_NO_THROW(emitInstruction(os, static_cast<std::uint16_t>(w), 0x100, false)) << std::hex << w;
        // A nop may be empty; empty text from another operation would mean an instruction silently
        // lost from the generated code.
        if (entry->operation != Operation::nop) {
            EXPECT_FALSE(os.str().empty()) << std::hex << w;
        }
    }
}

// Size 4 reads and writes need no cast, because the bus value already has the register's width.
// Literals are lower-case hexadecimal without padding, with a u suffix to keep the arithmetic
// unsigned. pcExpression brings its own parentheses so that it can stand inside a larger
// expression, which explains the doubled ones in the PC-relative loads above.
TEST(EmitExpressions, ReadAndWrite) {
    EXPECT_EQ(readExpression(1, "a"), "static_cast<std::uint32_t>(static_cast<std::int8_t>(bus.read8(a)))");
    EXPECT_EQ(readExpression(2, "a"), "static_cast<std::uint32_t>(static_cast<std::int16_t>(bus.read16(a)))");
    EXPECT_EQ(readExpression(4, "a"), "bus.read32(a)");
    EXPECT_EQ(writeExpression(1, "a", "v"), "bus.write8(a, static_cast<std::uint8_t>(v))");
    EXPECT_EQ(writeExpression(2, "a", "v"), "bus.write16(a, static_cast<std::uint16_t>(v))");
    EXPECT_EQ(writeExpression(4, "a", "v"), "bus.write32(a, v)");
    EXPECT_EQ(hexLiteral(0), "0x0u");
    EXPECT_EQ(hexLiteral(4660), "0x1234u");
    EXPECT_EQ(hexLiteral(0xFFFFFFFFu), "0xffffffffu");
    EXPECT_EQ(pcExpression(0x1a2b), "(alias + 0x1a2bu)");
}

} // namespace
} // namespace dm::translator
