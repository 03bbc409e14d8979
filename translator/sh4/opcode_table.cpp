/*
 * Decodes 16-bit SH-4 instruction words in two independent steps: which instruction a word is, and
 * which numbers it carries. The first rests on rows of mask and match, searched in order for all
 * 65536 words when findOpcode is first called; after that a lookup is a single array read. The
 * second, splitOperands, cuts the same bit fields from whatever word it gets and does not consult
 * the table, so the caller has to know from the entry's operand form which of the fields mean
 * something.
 */
#include "translator/sh4/opcode_table.hpp"

namespace dm::translator {

namespace {
using O = Operation;
using F = OperandForm;
// One-character names keep the last column of the table narrow, so that the few rows with a slot
// stand out.
constexpr bool D = true;   // has a delay slot
// A lone underscore is reserved by the language only in the global namespace, so this constant has
// to stay inside this one.
constexpr bool _ = false;
} // namespace

// Ordered from the most specific mask to the least; where two rows accept the
// same word the earlier one wins.
const std::array<OpcodeEntry, kOpcodeRows> kOpcodeTable = {{
    // mask 0xFFFF
    {0xFFFF, 0x0008, "clrt",    O::clrt,   F::none, _},
    {0xFFFF, 0x0009, "nop",     O::nop,    F::none, _},
    {0xFFFF, 0x000B, "rts",     O::rts,    F::none, D},
    {0xFFFF, 0x0018, "sett",    O::sett,   F::none, _},
    {0xFFFF, 0x0019, "div0u",   O::div0u,  F::none, _},
    {0xFFFF, 0x001B, "sleep",   O::sleep,  F::none, _},
    {0xFFFF, 0x0028, "clrmac",  O::clrmac, F::none, _},
    {0xFFFF, 0x002B, "rte",     O::rte,    F::none, D},
    {0xFFFF, 0x0038, "ldtlb",   O::ldtlb,  F::none, _},
    {0xFFFF, 0x0048, "clrs",    O::clrs,   F::none, _},
    {0xFFFF, 0x0058, "sets",    O::sets,   F::none, _},
    {0xFFFF, 0xF3FD, "fschg",   O::fschg,  F::none, _},
    {0xFFFF, 0xFBFD, "frchg",   O::frchg,  F::none, _},
    // mask 0xF3FF
    {0xF3FF, 0xF1FD, "ftrv",    O::ftrv,   F::xmtrxFvn, _},
    // mask 0xF1FF
    {0xF1FF, 0xF0AD, "fcnvsd",  O::fcnvsd, F::fpulDrn, _},
    {0xF1FF, 0xF0BD, "fcnvds",  O::fcnvds, F::drnFpul, _},
    {0xF1FF, 0xF0FD, "fsca",    O::fsca,   F::fpulDrn, _},
    // mask 0xF0FF
    {0xF0FF, 0x0003, "bsrf",    O::bsrf,   F::rn, D},
    {0xF0FF, 0x0022, "stc",     O::stc,    F::crRn, _},
    {0xF0FF, 0x0023, "braf",    O::braf,   F::rn, D},
    {0xF0FF, 0x0029, "movt",    O::movt,   F::rn, _},
    {0xF0FF, 0x003A, "stc",     O::stc,    F::crRn, _},
    {0xF0FF, 0x006A, "sts",     O::sts,    F::srRn, _},
    {0xF0FF, 0x0083, "pref",    O::pref,   F::atRn, _},
    {0xF0FF, 0x0093, "ocbi",    O::ocbi,   F::atRn, _},
    {0xF0FF, 0x00A3, "ocbp",    O::ocbp,   F::atRn, _},
    {0xF0FF, 0x00B3, "ocbwb",   O::ocbwb,  F::atRn, _},
    {0xF0FF, 0x00C3, "movca.l", O::movcaL, F::r0AtRn, _},
    {0xF0FF, 0x00FA, "stc",     O::stc,    F::crRn, _},
    {0xF0FF, 0x4000, "shll",    O::shll,   F::rn, _},
    {0xF0FF, 0x4001, "shlr",    O::shlr,   F::rn, _},
    {0xF0FF, 0x4004, "rotl",    O::rotl,   F::rn, _},
    {0xF0FF, 0x4005, "rotr",    O::rotr,   F::rn, _},
    {0xF0FF, 0x4008, "shll2",   O::shll2,  F::rn, _},
    {0xF0FF, 0x4009, "shlr2",   O::shlr2,  F::rn, _},
    {0xF0FF, 0x400B, "jsr",     O::jsr,    F::atRn, D},
    {0xF0FF, 0x4010, "dt",      O::dt,     F::rn, _},
    {0xF0FF, 0x4011, "cmp/pz",  O::cmpPz,  F::rn, _},
    {0xF0FF, 0x4015, "cmp/pl",  O::cmpPl,  F::rn, _},
    {0xF0FF, 0x4018, "shll8",   O::shll8,  F::rn, _},
    {0xF0FF, 0x4019, "shlr8",   O::shlr8,  F::rn, _},
    {0xF0FF, 0x401B, "tas.b",   O::tasB,   F::atRn, _},
    {0xF0FF, 0x4020, "shal",    O::shal,   F::rn, _},
    {0xF0FF, 0x4021, "shar",    O::shar,   F::rn, _},
    {0xF0FF, 0x4024, "rotcl",   O::rotcl,  F::rn, _},
    {0xF0FF, 0x4025, "rotcr",   O::rotcr,  F::rn, _},
    {0xF0FF, 0x4028, "shll16",  O::shll16, F::rn, _},
    {0xF0FF, 0x4029, "shlr16",  O::shlr16, F::rn, _},
    {0xF0FF, 0x402B, "jmp",     O::jmp,    F::atRn, D},
    {0xF0FF, 0x4062, "sts.l",   O::stsL,   F::srAtDecRn, _},
    {0xF0FF, 0x4066, "lds.l",   O::ldsL,   F::atRnIncSr, _},
    {0xF0FF, 0x406A, "lds",     O::lds,    F::rnSr, _},
    {0xF0FF, 0x40F2, "stc.l",   O::stcL,   F::crAtDecRn, _},
    {0xF0FF, 0x40F6, "ldc.l",   O::ldcL,   F::atRnIncCr, _},
    {0xF0FF, 0x40FA, "ldc",     O::ldc,    F::rnCr, _},
    {0xF0FF, 0xF00D, "fsts",    O::fsts,   F::fpulFrn, _},
    {0xF0FF, 0xF01D, "flds",    O::flds,   F::frnFpul, _},
    {0xF0FF, 0xF02D, "float",   O::float_, F::fpulFrn, _},
    {0xF0FF, 0xF03D, "ftrc",    O::ftrc,   F::frnFpul, _},
    {0xF0FF, 0xF04D, "fneg",    O::fneg,   F::frn, _},
    {0xF0FF, 0xF05D, "fabs",    O::fabs,   F::frn, _},
    {0xF0FF, 0xF06D, "fsqrt",   O::fsqrt,  F::frn, _},
    {0xF0FF, 0xF07D, "fsrra",   O::fsrra,  F::frn, _},
    {0xF0FF, 0xF08D, "fldi0",   O::fldi0,  F::frn, _},
    {0xF0FF, 0xF09D, "fldi1",   O::fldi1,  F::frn, _},
    {0xF0FF, 0xF0ED, "fipr",    O::fipr,   F::fvmFvn, _},
    // mask 0xF0BF
    {0xF0BF, 0x0002, "stc",     O::stc,    F::crRn, _},
    {0xF0BF, 0x001A, "sts",     O::sts,    F::srRn, _},
    {0xF0BF, 0x4003, "stc.l",   O::stcL,   F::crAtDecRn, _},
    {0xF0BF, 0x4007, "ldc.l",   O::ldcL,   F::atRnIncCr, _},
    {0xF0BF, 0x400E, "ldc",     O::ldc,    F::rnCr, _},
    {0xF0BF, 0x4012, "sts.l",   O::stsL,   F::srAtDecRn, _},
    {0xF0BF, 0x4016, "lds.l",   O::ldsL,   F::atRnIncSr, _},
    {0xF0BF, 0x401A, "lds",     O::lds,    F::rnSr, _},
    // mask 0xF0DF
    {0xF0DF, 0x000A, "sts",     O::sts,    F::srRn, _},
    {0xF0DF, 0x0012, "stc",     O::stc,    F::crRn, _},
    {0xF0DF, 0x4002, "sts.l",   O::stsL,   F::srAtDecRn, _},
    {0xF0DF, 0x4006, "lds.l",   O::ldsL,   F::atRnIncSr, _},
    {0xF0DF, 0x400A, "lds",     O::lds,    F::rnSr, _},
    {0xF0DF, 0x4013, "stc.l",   O::stcL,   F::crAtDecRn, _},
    {0xF0DF, 0x4017, "ldc.l",   O::ldcL,   F::atRnIncCr, _},
    {0xF0DF, 0x401E, "ldc",     O::ldc,    F::rnCr, _},
    // mask 0xF0EF
    {0xF0EF, 0x4023, "stc.l",   O::stcL,   F::crAtDecRn, _},
    {0xF0EF, 0x4027, "ldc.l",   O::ldcL,   F::atRnIncCr, _},
    {0xF0EF, 0x402E, "ldc",     O::ldc,    F::rnCr, _},
    // mask 0xF0FE
    {0xF0FE, 0x4032, "stc.l",   O::stcL,   F::crAtDecRn, _},
    // mask 0xF08F
    {0xF08F, 0x0082, "stc",     O::stc,    F::bankRn, _},
    {0xF08F, 0x4083, "stc.l",   O::stcL,   F::bankAtDecRn, _},
    {0xF08F, 0x4087, "ldc.l",   O::ldcL,   F::atRnIncBank, _},
    {0xF08F, 0x408E, "ldc",     O::ldc,    F::rnBank, _},
    // mask 0xF00F
    {0xF00F, 0x0004, "mov.b",   O::movB,   F::rmAtR0Rn, _},
    {0xF00F, 0x0005, "mov.w",   O::movW,   F::rmAtR0Rn, _},
    {0xF00F, 0x0006, "mov.l",   O::movL,   F::rmAtR0Rn, _},
    {0xF00F, 0x0007, "mul.l",   O::mulL,   F::rmRn, _},
    {0xF00F, 0x000C, "mov.b",   O::movB,   F::atR0RmRn, _},
    {0xF00F, 0x000D, "mov.w",   O::movW,   F::atR0RmRn, _},
    {0xF00F, 0x000E, "mov.l",   O::movL,   F::atR0RmRn, _},
    {0xF00F, 0x000F, "mac.l",   O::macL,   F::atRmIncAtRnInc, _},
    {0xF00F, 0x2000, "mov.b",   O::movB,   F::rmAtRn, _},
    {0xF00F, 0x2001, "mov.w",   O::movW,   F::rmAtRn, _},
    {0xF00F, 0x2002, "mov.l",   O::movL,   F::rmAtRn, _},
    {0xF00F, 0x2004, "mov.b",   O::movB,   F::rmAtDecRn, _},
    {0xF00F, 0x2005, "mov.w",   O::movW,   F::rmAtDecRn, _},
    {0xF00F, 0x2006, "mov.l",   O::movL,   F::rmAtDecRn, _},
    {0xF00F, 0x2007, "div0s",   O::div0s,  F::rmRn, _},
    {0xF00F, 0x2008, "tst",     O::tst,    F::rmRn, _},
    {0xF00F, 0x2009, "and",     O::and_,   F::rmRn, _},
    {0xF00F, 0x200A, "xor",     O::xor_,   F::rmRn, _},
    {0xF00F, 0x200B, "or",      O::or_,    F::rmRn, _},
    {0xF00F, 0x200C, "cmp/str", O::cmpStr, F::rmRn, _},
    {0xF00F, 0x200D, "xtrct",   O::xtrct,  F::rmRn, _},
    {0xF00F, 0x200E, "mulu.w",  O::muluW,  F::rmRn, _},
    {0xF00F, 0x200F, "muls.w",  O::mulsW,  F::rmRn, _},
    {0xF00F, 0x3000, "cmp/eq",  O::cmpEq,  F::rmRn, _},
    {0xF00F, 0x3002, "cmp/hs",  O::cmpHs,  F::rmRn, _},
    {0xF00F, 0x3003, "cmp/ge",  O::cmpGe,  F::rmRn, _},
    {0xF00F, 0x3004, "div1",    O::div1,   F::rmRn, _},
    {0xF00F, 0x3005, "dmulu.l", O::dmuluL, F::rmRn, _},
    {0xF00F, 0x3006, "cmp/hi",  O::cmpHi,  F::rmRn, _},
    {0xF00F, 0x3007, "cmp/gt",  O::cmpGt,  F::rmRn, _},
    {0xF00F, 0x3008, "sub",     O::sub,    F::rmRn, _},
    {0xF00F, 0x300A, "subc",    O::subc,   F::rmRn, _},
    {0xF00F, 0x300B, "subv",    O::subv,   F::rmRn, _},
    {0xF00F, 0x300C, "add",     O::add,    F::rmRn, _},
    {0xF00F, 0x300D, "dmuls.l", O::dmulsL, F::rmRn, _},
    {0xF00F, 0x300E, "addc",    O::addc,   F::rmRn, _},
    {0xF00F, 0x300F, "addv",    O::addv,   F::rmRn, _},
    {0xF00F, 0x400C, "shad",    O::shad,   F::rmRn, _},
    {0xF00F, 0x400D, "shld",    O::shld,   F::rmRn, _},
    {0xF00F, 0x400F, "mac.w",   O::macW,   F::atRmIncAtRnInc, _},
    {0xF00F, 0x6000, "mov.b",   O::movB,   F::atRmRn, _},
    {0xF00F, 0x6001, "mov.w",   O::movW,   F::atRmRn, _},
    {0xF00F, 0x6002, "mov.l",   O::movL,   F::atRmRn, _},
    {0xF00F, 0x6003, "mov",     O::mov,    F::rmRn, _},
    {0xF00F, 0x6004, "mov.b",   O::movB,   F::atRmIncRn, _},
    {0xF00F, 0x6005, "mov.w",   O::movW,   F::atRmIncRn, _},
    {0xF00F, 0x6006, "mov.l",   O::movL,   F::atRmIncRn, _},
    {0xF00F, 0x6007, "not",     O::not_,   F::rmRn, _},
    {0xF00F, 0x6008, "swap.b",  O::swapB,  F::rmRn, _},
    {0xF00F, 0x6009, "swap.w",  O::swapW,  F::rmRn, _},
    {0xF00F, 0x600A, "negc",    O::negc,   F::rmRn, _},
    {0xF00F, 0x600B, "neg",     O::neg,    F::rmRn, _},
    {0xF00F, 0x600C, "extu.b",  O::extuB,  F::rmRn, _},
    {0xF00F, 0x600D, "extu.w",  O::extuW,  F::rmRn, _},
    {0xF00F, 0x600E, "exts.b",  O::extsB,  F::rmRn, _},
    {0xF00F, 0x600F, "exts.w",  O::extsW,  F::rmRn, _},
    {0xF00F, 0xF000, "fadd",    O::fadd,   F::frmFrn, _},
    {0xF00F, 0xF001, "fsub",    O::fsub,   F::frmFrn, _},
    {0xF00F, 0xF002, "fmul",    O::fmul,   F::frmFrn, _},
    {0xF00F, 0xF003, "fdiv",    O::fdiv,   F::frmFrn, _},
    {0xF00F, 0xF004, "fcmp/eq", O::fcmpEq, F::frmFrn, _},
    {0xF00F, 0xF005, "fcmp/gt", O::fcmpGt, F::frmFrn, _},
    {0xF00F, 0xF006, "fmov.s",  O::fmovS,  F::atR0RmFrn, _},
    {0xF00F, 0xF007, "fmov",    O::fmov,   F::frmAtR0Rn, _},
    {0xF00F, 0xF008, "fmov.s",  O::fmovS,  F::atRmFrn, _},
    {0xF00F, 0xF009, "fmov.s",  O::fmovS,  F::atRmIncFrn, _},
    {0xF00F, 0xF00A, "fmov.s",  O::fmovS,  F::frmAtRn, _},
    {0xF00F, 0xF00B, "fmov.s",  O::fmovS,  F::frmAtDecRn, _},
    {0xF00F, 0xF00C, "fmov",    O::fmov,   F::frmFrn, _},
    {0xF00F, 0xF00E, "fmac",    O::fmac,   F::fr0FrmFrn, _},
    // mask 0xFF00
    {0xFF00, 0x8000, "mov.b",   O::movB,   F::r0DispRm, _},
    {0xFF00, 0x8100, "mov.w",   O::movW,   F::r0DispRm, _},
    {0xFF00, 0x8400, "mov.b",   O::movB,   F::dispRmR0, _},
    {0xFF00, 0x8500, "mov.w",   O::movW,   F::dispRmR0, _},
    {0xFF00, 0x8800, "cmp/eq",  O::cmpEq,  F::immR0, _},
    {0xFF00, 0x8900, "bt",      O::bt,     F::branch8, _},
    {0xFF00, 0x8B00, "bf",      O::bf,     F::branch8, _},
    {0xFF00, 0x8D00, "bt/s",    O::btS,    F::branch8, D},
    {0xFF00, 0x8F00, "bf/s",    O::bfS,    F::branch8, D},
    {0xFF00, 0xC000, "mov.b",   O::movB,   F::r0DispGbr, _},
    {0xFF00, 0xC100, "mov.w",   O::movW,   F::r0DispGbr, _},
    {0xFF00, 0xC200, "mov.l",   O::movL,   F::r0DispGbr, _},
    {0xFF00, 0xC300, "trapa",   O::trapa,  F::imm, _},
    {0xFF00, 0xC400, "mov.b",   O::movB,   F::dispGbrR0, _},
    {0xFF00, 0xC500, "mov.w",   O::movW,   F::dispGbrR0, _},
    {0xFF00, 0xC600, "mov.l",   O::movL,   F::dispGbrR0, _},
    {0xFF00, 0xC700, "mova",    O::mova,   F::dispPcR0, _},
    {0xFF00, 0xC800, "tst",     O::tst,    F::immR0, _},
    {0xFF00, 0xC900, "and",     O::and_,   F::immR0, _},
    {0xFF00, 0xCA00, "xor",     O::xor_,   F::immR0, _},
    {0xFF00, 0xCB00, "or",      O::or_,    F::immR0, _},
    {0xFF00, 0xCC00, "tst.b",   O::tstB,   F::immAtR0Gbr, _},
    {0xFF00, 0xCD00, "and.b",   O::andB,   F::immAtR0Gbr, _},
    {0xFF00, 0xCE00, "xor.b",   O::xorB,   F::immAtR0Gbr, _},
    {0xFF00, 0xCF00, "or.b",    O::orB,    F::immAtR0Gbr, _},
    // mask 0xF000
    {0xF000, 0x1000, "mov.l",   O::movL,   F::rmDispRn, _},
    {0xF000, 0x5000, "mov.l",   O::movL,   F::dispRmRn, _},
    {0xF000, 0x7000, "add",     O::add,    F::immRn, _},
    {0xF000, 0x9000, "mov.w",   O::movW,   F::wordDispPcRn, _},
    {0xF000, 0xA000, "bra",     O::bra,    F::branch12, D},
    {0xF000, 0xB000, "bsr",     O::bsr,    F::branch12, D},
    {0xF000, 0xD000, "mov.l",   O::movL,   F::longDispPcRn, _},
    {0xF000, 0xE000, "mov",     O::mov,    F::immRn, _},
}};

namespace {

// Marks a word that no row accepts. Zero could not serve, because row 0 is a real instruction
// (clrt).
constexpr std::uint8_t kNoRow = 0xFF;
// Row numbers run from 0 to kOpcodeRows - 1, so this bound keeps them apart from the marker and
// lets them fit the byte they are stored in. A table that outgrows it needs a wider element type
// in WordIndex, a new marker and a wider local in findOpcode.
static_assert(kOpcodeRows < kNoRow);

// First matching row for every word, built once: the translator looks up
// each position and most delay slots, millions of words per image.
struct WordIndex {
    // One byte per possible word, 64 KiB in all. It holds row numbers rather than pointers, which
    // would make it several times larger.
    std::array<std::uint8_t, 65536> row{};
    WordIndex() {
        // The counter is wider than the words it counts: a 16-bit one would wrap from 65535 to 0
        // and the loop would never end.
        for (std::uint32_t w = 0; w < 65536; ++w) {
            // Set before the search, so a word that runs through all rows without a match keeps
            // the marker. 0x0000 is such a word.
            row[w] = kNoRow;
            // Must run upwards from row 0, since the order of the rows decides which one wins.
            for (std::size_t i = 0; i < kOpcodeRows; ++i) {
                // The mask clears the operand bits and leaves those that identify the instruction.
                // For 0x410B, the mask 0xF0FF drops the register number 1 and gives 0x400B, the
                // jsr row; 0x412B gives 0x402B under the same mask and goes on to jmp.
                if ((w & kOpcodeTable[i].mask) == kOpcodeTable[i].match) {
                    row[w] = static_cast<std::uint8_t>(i);
                    // Stops at the first hit. Without it, a later and less specific row that also
                    // matched would overwrite the earlier one.
                    break;
                }
            }
        }
    }
};

} // namespace

// Returns the table row for a word, or null when no row accepts it, so callers have to test the
// result before they use it. The pointer leads into kOpcodeTable itself: it stays valid as long as
// the table does, and nobody has to free it.
const OpcodeEntry* findOpcode(std::uint16_t w) {
    // Built on the first call, which pays for the search over all words; the language makes this
    // initialisation happen once even if several threads arrive together. Being static also keeps
    // the 64 KiB array off the stack.
    static const WordIndex index;
    // No range check is needed, as a 16-bit index cannot exceed 65535, the last element.
    const std::uint8_t row = index.row[w];
    return row == kNoRow ? nullptr : &kOpcodeTable[row];
}

// Fills all fields for any word, whether its instruction has them or not. 0x2FE6 (mov.l r14,@-r15)
// gives n = 15 and m = 14, both registers; 0xE105 (mov #5,r1) gives n = 1 and imm8 = 5, while its
// m = 0 is just the upper half of the immediate. Displacements come out as encoded: scaling them
// and adding the PC is left to the caller.
Operands splitOperands(std::uint16_t w) {
    Operands ops;
    // Bits 8 to 11. This is not a register number in all forms: in the rows with mask 0xFF00 these
    // bits belong to the opcode, and in fipr they pack two vector numbers of two bits each.
    ops.n = (w >> 8) & 15u;
    // Bits 4 to 7. In the banked stc and ldc forms the top one of these is a fixed 1, so m is 8
    // plus the bank register's number: 0x0192 gives 9 for bank register 1.
    ops.m = (w >> 4) & 15u;
    // Kept without a sign, for uses that zero-extend the byte, such as the immediates of and, or
    // and xor.
    ops.low8 = w & 255u;
    // The same byte read as signed, from -128 to 127. The branch 0x89FC has 0xFC here, which is
    // -4; counted in words from two past the branch, it leads from position 4 back to position 2.
    ops.imm8 = static_cast<std::int8_t>(ops.low8);
    // Held in a signed int, so that the subtraction below can go under zero.
    const int raw12 = w & 0xFFF;
    // No built-in type has 12 bits, so the sign is extended by hand: values from 0x800 up stand
    // for themselves minus 4096, which gives a range of -2048 to 2047. For bra 0xAFFA, 0xFFA is
    // 4090 and becomes -6, which leads from position 4 to position 0.
    ops.disp12 = raw12 >= 0x800 ? raw12 - 0x1000 : raw12;
    return ops;
}

} // namespace dm::translator
