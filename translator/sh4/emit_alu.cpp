/*
 * Writes the C++ text for integer, multiply, divide and shift instructions, mostly by looking up a
 * template in a table. emitAlu tries the table first, then the cache, ldtlb and sleep cases that
 * call optional handlers, and last the control register moves. Its result tells the caller whether
 * the instruction was written. The generated text works on a local t for the T bit, while the
 * other status bits stay in s, so handler calls have to synchronise the two.
 */
#include "translator/sh4/emitters.hpp"
#include "translator/sh4/line_template.hpp"

namespace dm::translator {

namespace {

using O = Operation;
using F = OperandForm;

// One table row. The operation alone is not a sufficient key: tst has one text for an immediate
// with R0 and another for two registers, so the form must match too.
struct AluText {
    Operation operation;
    OperandForm form;
    // Statements with $ placeholders for the operands. A text must take what it needs from the old
    // register values before it overwrites $n, because both operands may be the same register.
    // Example for addc with $n = 0xFFFFFFFF, $m = 0 and t = 1: x is 0xFFFFFFFF, v wraps to 0, and
    // x > v sets t. Example for shad with $m = -32: k2 becomes (31 & 31) + 1 = 32, which is cut to
    // 31 because C++ does not define a shift by 32 on a 32-bit value.
    const char* text;
};

// Opens a block that the row using it must close with its own brace. It leaves the address GBR +
// R0 in a and the byte read there in v, so that the read-modify-write rows store to the address
// they read from.
#define DM_GBR_BYTE "{ const std::uint32_t a = s.gbr + r[0]; const std::uint8_t v = bus.read8(a); "

// The integer instructions written by emitAlu, one row per operation and form.
constexpr AluText kAluTexts[] = {
    {O::addc,   F::rmRn, "{ const std::uint32_t a = $n, x = a + $m, v = x + std::uint32_t(t); t = a > x || x > v; $n = v; }"},
    {O::addv,   F::rmRn, "{ const std::uint32_t a = $n, b = $m, v = a + b; t = ((~(a ^ b) & (a ^ v)) >> 31) != 0; $n = v; }"},
    {O::subc,   F::rmRn, "{ const std::uint32_t a = $n, x = a - $m, v = x - std::uint32_t(t); t = a < x || x < v; $n = v; }"},
    {O::subv,   F::rmRn, "{ const std::uint32_t a = $n, b = $m, v = a - b; t = (((a ^ b) & (a ^ v)) >> 31) != 0; $n = v; }"},
    {O::neg,    F::rmRn, "$n = 0u - $m;"},
    {O::negc,   F::rmRn, "{ const std::uint32_t x = 0u - $m, v = x - std::uint32_t(t); t = 0u < x || x < v; $n = v; }"},
    {O::not_,   F::rmRn, "$n = ~$m;"},
    {O::and_,   F::immR0, "r[0] &= $h;"},
    {O::or_,    F::immR0, "r[0] |= $h;"},
    {O::xor_,   F::immR0, "r[0] ^= $h;"},
    {O::tst,    F::immR0, "t = (r[0] & $h) == 0;"},
    {O::tst,    F::rmRn, "t = ($n & $m) == 0;"},
    {O::tstB,   F::immAtR0Gbr, DM_GBR_BYTE "t = (v & $h) == 0; }"},
    {O::andB,   F::immAtR0Gbr, DM_GBR_BYTE "bus.write8(a, static_cast<std::uint8_t>(v & $h)); }"},
    {O::orB,    F::immAtR0Gbr, DM_GBR_BYTE "bus.write8(a, static_cast<std::uint8_t>(v | $h)); }"},
    {O::xorB,   F::immAtR0Gbr, DM_GBR_BYTE "bus.write8(a, static_cast<std::uint8_t>(v ^ $h)); }"},
    {O::cmpEq,  F::immR0, "t = r[0] == static_cast<std::uint32_t>($i);"},
    {O::cmpGe,  F::rmRn, "t = std::int32_t($n) >= std::int32_t($m);"},
    {O::cmpGt,  F::rmRn, "t = std::int32_t($n) > std::int32_t($m);"},
    {O::cmpHi,  F::rmRn, "t = $n > $m;"},
    {O::cmpHs,  F::rmRn, "t = $n >= $m;"},
    {O::cmpPl,  F::rn, "t = std::int32_t($n) > 0;"},
    {O::cmpPz,  F::rn, "t = std::int32_t($n) >= 0;"},
    {O::cmpStr, F::rmRn, "{ const std::uint32_t x = $n ^ $m; t = !(x & 0xFF000000u) || !(x & 0x00FF0000u) || !(x & 0x0000FF00u) || !(x & 0x000000FFu); }"},
    {O::extsB,  F::rmRn, "$n = static_cast<std::uint32_t>(static_cast<std::int8_t>($m & 0xFFu));"},
    {O::extsW,  F::rmRn, "$n = static_cast<std::uint32_t>(static_cast<std::int16_t>($m & 0xFFFFu));"},
    {O::extuB,  F::rmRn, "$n = $m & 0xFFu;"},
    {O::extuW,  F::rmRn, "$n = $m & 0xFFFFu;"},
    {O::swapB,  F::rmRn, "{ const std::uint32_t v = $m; $n = (v & 0xFFFF0000u) | ((v & 0xFFu) << 8) | ((v >> 8) & 0xFFu); }"},
    {O::swapW,  F::rmRn, "{ const std::uint32_t v = $m; $n = (v << 16) | (v >> 16); }"},
    {O::xtrct,  F::rmRn, "$n = ($m << 16) | ($n >> 16);"},
    {O::rotl,   F::rn, "{ const std::uint32_t v = $n; $n = (v << 1) | (v >> 31); t = (v >> 31) != 0; }"},
    {O::rotr,   F::rn, "{ const std::uint32_t v = $n; $n = (v >> 1) | (v << 31); t = (v & 1u) != 0; }"},
    {O::rotcl,  F::rn, "{ const std::uint32_t v = $n; $n = (v << 1) | std::uint32_t(t); t = (v >> 31) != 0; }"},
    {O::rotcr,  F::rn, "{ const std::uint32_t v = $n; $n = (v >> 1) | (std::uint32_t(t) << 31); t = (v & 1u) != 0; }"},
    {O::shal,   F::rn, "t = ($n >> 31) != 0; $n <<= 1;"},
    {O::shar,   F::rn, "t = ($n & 1u) != 0; $n = std::uint32_t(std::int32_t($n) >> 1);"},
    {O::shad,   F::rmRn, "{ const std::int32_t k = std::int32_t($m); if (k >= 0) $n <<= (k & 31); else { const int k2 = (~k & 31) + 1; $n = std::uint32_t(std::int32_t($n) >> (k2 >= 32 ? 31 : k2)); } }"},
    {O::shld,   F::rmRn, "{ const std::int32_t k = std::int32_t($m); if (k >= 0) $n <<= (k & 31); else { const int k2 = (~k & 31) + 1; $n = k2 >= 32 ? 0u : $n >> k2; } }"},
    {O::mulL,   F::rmRn, "s.macl = $n * $m;"},
    {O::mulsW,  F::rmRn, "s.macl = std::uint32_t(std::int32_t(std::int16_t($n & 0xFFFF)) * std::int32_t(std::int16_t($m & 0xFFFF)));"},
    {O::muluW,  F::rmRn, "s.macl = std::uint32_t(std::uint16_t($n & 0xFFFF)) * std::uint32_t(std::uint16_t($m & 0xFFFF));"},
    {O::dmulsL, F::rmRn, "{ const std::int64_t v = std::int64_t(std::int32_t($n)) * std::int64_t(std::int32_t($m)); s.mach = std::uint32_t(std::uint64_t(v) >> 32); s.macl = std::uint32_t(v); }"},
    {O::dmuluL, F::rmRn, "{ const std::uint64_t v = std::uint64_t($n) * std::uint64_t($m); s.mach = std::uint32_t(v >> 32); s.macl = std::uint32_t(v); }"},
    {O::macL,   F::atRmIncAtRnInc, "zr::sh4::macLong(s, bus, $N, $M);"},
    {O::macW,   F::atRmIncAtRnInc, "zr::sh4::macWord(s, bus, $N, $M);"},
    {O::clrmac, F::none, "s.mach = 0; s.macl = 0;"},
    {O::clrs,   F::none, "s.set_sr_bit(zr::sh4::kSrS, false);"},
    {O::sets,   F::none, "s.set_sr_bit(zr::sh4::kSrS, true);"},
    {O::div0u,  F::none, "s.set_sr_bit(zr::sh4::kSrQ, false); s.set_sr_bit(zr::sh4::kSrM, false); t = false;"},
    {O::div0s,  F::rmRn, "{ const bool q = ($n >> 31) != 0, mb = ($m >> 31) != 0; s.set_sr_bit(zr::sh4::kSrQ, q); s.set_sr_bit(zr::sh4::kSrM, mb); t = q != mb; }"},
    {O::div1,   F::rmRn,
     "{\n"
     "    const bool oldQ = (s.sr & zr::sh4::kSrQ) != 0, mb = (s.sr & zr::sh4::kSrM) != 0;\n"
     "    bool q = ($n & 0x80000000u) != 0;\n"
     "    const std::uint32_t divisor = $m;\n"
     "    std::uint32_t v = ($n << 1) | std::uint32_t(t);\n"
     "    const std::uint32_t before = v;\n"
     "    if (oldQ == mb) { v -= divisor; const bool c = v > before; q = oldQ ? (q ? c : !c) : (q ? !c : c); }\n"
     "    else { v += divisor; const bool c = v < before; q = oldQ ? (q ? !c : c) : (q ? c : !c); }\n"
     "    s.set_sr_bit(zr::sh4::kSrQ, q); t = q == mb; $n = v;\n"
     "}"},
    {O::tasB,   F::atRn, "{ const std::uint32_t a = $n; const std::uint8_t v = bus.read8(a); t = v == 0; bus.write8(a, static_cast<std::uint8_t>(v | 0x80u)); }"},
    {O::movcaL, F::r0AtRn, "bus.write32($n, r[0]);"},
};

#undef DM_GBR_BYTE

// Returns the first row that matches both keys, so a second row with the same pair would never be
// reached. The result is nullptr when the table has no text, which sends emitAlu on to its special
// cases.
const char* aluText(const OpcodeEntry& entry) {
    for (const AluText& row : kAluTexts) {
        if (row.operation == entry.operation && row.form == entry.form) return row.text;
    }
    return nullptr;
}

// These four share one handler, which tells them apart by the opcode word passed to it.
bool isCacheOperation(Operation operation) {
    return operation == O::pref || operation == O::ocbi || operation == O::ocbp || operation == O::ocbwb;
}

} // namespace

// Returns true once text has been written for entry. offset is the byte offset of the instruction
// and matters only to the handler calls, which put it into s.pc; table texts do not use it.
bool emitAlu(std::ostream& os, const OpcodeEntry& entry, std::uint16_t w, std::uint32_t offset) {
    if (const char* text = aluText(entry)) {
        // The operands come from w, so one row serves every register combination of its form.
        emitTemplate(os, text, w);
        return true;
    }
    if (isCacheOperation(entry.operation)) {
        const Operands ops = splitOperands(w);
        // The extra arguments begin with a comma because emitHandlerCall places them directly
        // after the s argument. They are the register holding the address and the opcode word.
        emitHandlerCall(os, "on_cache", offset, ", " + generalRegister(ops.n) + ", " + hexLiteral(w));
        return true;
    }
    if (entry.operation == O::ldtlb) {
        // No extra arguments, so the generated call passes s alone. As with the other optional
        // handlers, the instruction has no effect when none is installed.
        emitHandlerCall(os, "on_ldtlb", offset, "");
        return true;
    }
    if (entry.operation == O::sleep) {
        // Outside a delay slot sleep ends the block as a trap; only a slot gets here.
        emitHandlerCall(os, "on_sleep", offset, "");
        return true;
    }
    // The last candidate; its false result means that no emitter reached from here knows the
    // instruction.
    return emitControlRegisterMove(os, entry, w);
}

} // namespace dm::translator
