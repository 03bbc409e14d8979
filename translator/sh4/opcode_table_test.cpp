/*
 * Checks the decoding table against a second copy of it kept as text, then checks findOpcode and
 * splitOperands on instruction words. writtenRows turns that text into WrittenRow values, and the
 * first test compares them with kOpcodeTable row by row, order included. Further tests read
 * kOpcodeTable itself, to see that mnemonics, operations and operand forms agree and that a linear
 * search gives findOpcode's answer for all 65536 words. The last two use fixed words with known
 * answers.
 */
#include "translator/sh4/opcode_table.hpp"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace dm::translator {
namespace {

// The rows as the instruction set reference lists them, grouped by mask in
// search order: "match mnemonic" with (d) marking a delay slot.
struct MaskGroup {
    std::uint16_t mask;
    const char* rows;
};

// Order matters because the masks overlap: 0x4033 fits both the 0xF0DF row 0x4013 and the 0xF0EF
// row 0x4023, and the earlier group wins. A bit cleared in the mask lets one row accept both of
// its values: 0xF0BF ignores bit 6, so 0x0002 stc also takes 0x0042. A row moved here has to move
// in kOpcodeTable too.
const MaskGroup kWrittenTable[] = {
    {0xFFFF, "0x0008 clrt; 0x0009 nop; 0x000B rts (d); 0x0018 sett; 0x0019 div0u; 0x001B sleep; 0x0028 clrmac; "
             "0x002B rte (d); 0x0038 ldtlb; 0x0048 clrs; 0x0058 sets; 0xF3FD fschg; 0xFBFD frchg"},
    {0xF3FF, "0xF1FD ftrv"},
    {0xF1FF, "0xF0AD fcnvsd; 0xF0BD fcnvds; 0xF0FD fsca"},
    {0xF0FF, "0x0003 bsrf (d); 0x0022 stc; 0x0023 braf (d); 0x0029 movt; 0x003A stc; 0x006A sts; 0x0083 pref; "
             "0x0093 ocbi; 0x00A3 ocbp; 0x00B3 ocbwb; 0x00C3 movca.l; 0x00FA stc; 0x4000 shll; 0x4001 shlr; "
             "0x4004 rotl; 0x4005 rotr; 0x4008 shll2; 0x4009 shlr2; 0x400B jsr (d); 0x4010 dt; 0x4011 cmp/pz; "
             "0x4015 cmp/pl; 0x4018 shll8; 0x4019 shlr8; 0x401B tas.b; 0x4020 shal; 0x4021 shar; 0x4024 rotcl; "
             "0x4025 rotcr; 0x4028 shll16; 0x4029 shlr16; 0x402B jmp (d); 0x4062 sts.l; 0x4066 lds.l; 0x406A lds; "
             "0x40F2 stc.l; 0x40F6 ldc.l; 0x40FA ldc; 0xF00D fsts; 0xF01D flds; 0xF02D float; 0xF03D ftrc; "
             "0xF04D fneg; 0xF05D fabs; 0xF06D fsqrt; 0xF07D fsrra; 0xF08D fldi0; 0xF09D fldi1; 0xF0ED fipr"},
    {0xF0BF, "0x0002 stc; 0x001A sts; 0x4003 stc.l; 0x4007 ldc.l; 0x400E ldc; 0x4012 sts.l; 0x4016 lds.l; 0x401A lds"},
    {0xF0DF, "0x000A sts; 0x0012 stc; 0x4002 sts.l; 0x4006 lds.l; 0x400A lds; 0x4013 stc.l; 0x4017 ldc.l; 0x401E ldc"},
    {0xF0EF, "0x4023 stc.l; 0x4027 ldc.l; 0x402E ldc"},
    {0xF0FE, "0x4032 stc.l"},
    {0xF08F, "0x0082 stc; 0x4083 stc.l; 0x4087 ldc.l; 0x408E ldc"},
    {0xF00F, "0x0004 mov.b; 0x0005 mov.w; 0x0006 mov.l; 0x0007 mul.l; 0x000C mov.b; 0x000D mov.w; 0x000E mov.l; "
             "0x000F mac.l; 0x2000 mov.b; 0x2001 mov.w; 0x2002 mov.l; 0x2004 mov.b; 0x2005 mov.w; 0x2006 mov.l; "
             "0x2007 div0s; 0x2008 tst; 0x2009 and; 0x200A xor; 0x200B or; 0x200C cmp/str; 0x200D xtrct; "
             "0x200E mulu.w; 0x200F muls.w; 0x3000 cmp/eq; 0x3002 cmp/hs; 0x3003 cmp/ge; 0x3004 div1; "
             "0x3005 dmulu.l; 0x3006 cmp/hi; 0x3007 cmp/gt; 0x3008 sub; 0x300A subc; 0x300B subv; 0x300C add; "
             "0x300D dmuls.l; 0x300E addc; 0x300F addv; 0x400C shad; 0x400D shld; 0x400F mac.w; 0x6000 mov.b; "
             "0x6001 mov.w; 0x6002 mov.l; 0x6003 mov; 0x6004 mov.b; 0x6005 mov.w; 0x6006 mov.l; 0x6007 not; "
             "0x6008 swap.b; 0x6009 swap.w; 0x600A negc; 0x600B neg; 0x600C extu.b; 0x600D extu.w; 0x600E exts.b; "
             "0x600F exts.w; 0xF000 fadd; 0xF001 fsub; 0xF002 fmul; 0xF003 fdiv; 0xF004 fcmp/eq; 0xF005 fcmp/gt; "
             "0xF006 fmov.s; 0xF007 fmov; 0xF008 fmov.s; 0xF009 fmov.s; 0xF00A fmov.s; 0xF00B fmov.s; 0xF00C fmov; "
             "0xF00E fmac"},
    {0xFF00, "0x8000 mov.b; 0x8100 mov.w; 0x8400 mov.b; 0x8500 mov.w; 0x8800 cmp/eq; 0x8900 bt; 0x8B00 bf; "
             "0x8D00 bt/s (d); 0x8F00 bf/s (d); 0xC000 mov.b; 0xC100 mov.w; 0xC200 mov.l; 0xC300 trapa; 0xC400 mov.b; "
             "0xC500 mov.w; 0xC600 mov.l; 0xC700 mova; 0xC800 tst; 0xC900 and; 0xCA00 xor; 0xCB00 or; 0xCC00 tst.b; "
             "0xCD00 and.b; 0xCE00 xor.b; 0xCF00 or.b"},
    {0xF000, "0x1000 mov.l; 0x5000 mov.l; 0x7000 add; 0x9000 mov.w; 0xA000 bra (d); 0xB000 bsr (d); 0xD000 mov.l; "
             "0xE000 mov"},
};

struct WrittenRow {
    std::uint16_t mask;
    std::uint16_t match;
    std::string mnemonic;
    bool delayed;
};

// Splits each group at the semicolons and reads up to three space-separated fields from each item.
// Without a third field mark stays empty and delayed is false; "0x000B rts (d)" gives match
// 0x000B, mnemonic rts and delayed true. An item that does not start with a number makes
// std::stoul throw, which fails the test.
std::vector<WrittenRow> writtenRows() {
    std::vector<WrittenRow> rows;
    for (const MaskGroup& group : kWrittenTable) {
        std::istringstream in(group.rows);
        std::string item;
        while (std::getline(in, item, ';')) {
            std::istringstream fields(item);
            std::string match, mnemonic, mark;
            fields >> match >> mnemonic >> mark;
            rows.push_back({group.mask, static_cast<std::uint16_t>(std::stoul(match, nullptr, 16)), mnemonic,
                            mark == "(d)"});
        }
    }
    return rows;
}

TEST(OpcodeTable, RowsFollowTheWrittenOrder) {
    const std::vector<WrittenRow> expected = writtenRows();
    // Asserted rather than expected, because the loop uses positions of one list to index the
    // other.
    ASSERT_EQ(expected.size(), 193u);
    ASSERT_EQ(kOpcodeTable.size(), 193u);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(kOpcodeTable[i].mask, expected[i].mask);
        EXPECT_EQ(kOpcodeTable[i].match, expected[i].match);
        // The expected side is a std::string, so this compares characters and not the addresses of
        // two literals.
        EXPECT_EQ(kOpcodeTable[i].mnemonic, expected[i].mnemonic);
        EXPECT_EQ(kOpcodeTable[i].delayed, expected[i].delayed);
        // A row with such a bit could not match at all, since w & mask has that bit clear for
        // every w.
        EXPECT_EQ(kOpcodeTable[i].match & ~kOpcodeTable[i].mask, 0) << "match has bits outside its mask";
    }
}

// The inner loop shows that equal mnemonics have equal operations. With 126 distinct values on
// both sides, no two mnemonics can then share an operation. count_ stands last in an enumeration
// numbered from zero, so its value is the number of operations before it.
TEST(OpcodeTable, OneOperationPerMnemonic) {
    std::set<Operation> operations;
    std::set<std::string> mnemonics;
    for (const OpcodeEntry& row : kOpcodeTable) {
        operations.insert(row.operation);
        mnemonics.insert(row.mnemonic);
        for (const OpcodeEntry& other : kOpcodeTable) {
            if (std::string(other.mnemonic) == row.mnemonic) {
                EXPECT_EQ(other.operation, row.operation) << row.mnemonic;
            }
        }
    }
    EXPECT_EQ(operations.size(), 126u);
    EXPECT_EQ(mnemonics.size(), 126u);
    EXPECT_EQ(static_cast<std::size_t>(Operation::count_), 126u);
}

TEST(OpcodeTable, ConditionalBranchesShareTheEightBitForm) {
    for (const OpcodeEntry& row : kOpcodeTable) {
        const bool conditional = row.operation == Operation::bt || row.operation == Operation::bf ||
                                 row.operation == Operation::btS || row.operation == Operation::bfS;
        // Comparing two truth values tests both directions: these four operations must use
        // branch8, and no other row may. The check for bra and bsr goes one way only.
        EXPECT_EQ(row.form == OperandForm::branch8, conditional) << row.mnemonic;
        if (row.operation == Operation::bra || row.operation == Operation::bsr) {
            EXPECT_EQ(row.form, OperandForm::branch12);
        }
    }
}

// findOpcode against a plain first-to-last search for every 16-bit word.
TEST(OpcodeTable, ClassifiesEveryWordByFirstMatch) {
    std::size_t illegal = 0;
    // The counter is wider than a word: a 16-bit one would wrap from 65535 to 0 and the loop would
    // not end.
    for (std::uint32_t w = 0; w < 65536; ++w) {
        const OpcodeEntry* expected = nullptr;
        for (const OpcodeEntry& row : kOpcodeTable) {
            if ((w & row.mask) == row.match) {
                expected = &row;
                break;
            }
        }
        // Compares addresses, so findOpcode has to return a pointer into kOpcodeTable itself, not
        // to an equal copy of the row. For an illegal word both sides are nullptr.
        ASSERT_EQ(findOpcode(static_cast<std::uint16_t>(w)), expected) << std::hex << w;
        if (!expected) ++illegal;
    }
    // 0xFxxx holds most of the gaps; every other top nibble is nearly full.
    EXPECT_GT(illegal, 0u);
    EXPECT_LT(illegal, 65536u / 4);
}

struct Classification {
    std::uint16_t word;
    const char* mnemonic;  // nullptr: illegal
    // Tells apart rows that share a mnemonic, such as the ldc rows; not compared for an illegal
    // word.
    std::uint16_t mask;
};

TEST(OpcodeTable, FirstMatchCases) {
    // 0x4F33 & 0xF0DF is 0x4013, a stc.l row, so the later 0xF0EF row 0x4023 is not reached.
    // 0xF5FD is ftrv because 0xF3FF drops bits 10 and 11 and leaves 0xF1FD, while 0xF7FD leaves
    // 0xF3FD, which that group does not list.
    const Classification cases[] = {
        {0x403E, "ldc", 0xF0DF},   // ldc Rn,SSR: the 0xF0DF row sees it before the 0xF0EF row
        {0x402E, "ldc", 0xF0EF},   // ldc Rn,VBR
        {0x403A, nullptr, 0},      // ldc Rn,SGR does not exist
        {0x4F32, "stc.l", 0xF0FE}, // stc.l SGR,@-Rn
        {0x4F33, "stc.l", 0xF0DF}, // stc.l SSR,@-Rn
        {0x0F3A, "stc", 0xF0FF},   // stc SGR,Rn
        {0x8012, "mov.b", 0xFF00}, // mov.b R0,@(2,R1): register in the m field
        {0x8121, "mov.w", 0xFF00},
        {0x8412, "mov.b", 0xFF00},
        {0x0009, "nop", 0xFFFF},
        {0x0109, nullptr, 0},
        {0xFFFF, nullptr, 0},
        {0xF3FD, "fschg", 0xFFFF},
        {0xF7FD, nullptr, 0},      // an ftrv shape with bits the mask keeps wrong
        {0xF5FD, "ftrv", 0xF3FF},
        {0xF1FD, "ftrv", 0xF3FF},
        {0xF2AD, "fcnvsd", 0xF1FF},
        {0x0F82, "stc", 0xF08F},   // stc R0_BANK,Rn
        {0x4F0E, "ldc", 0xF0BF},   // ldc Rn,SR
        {0x4F4E, "ldc", 0xF0BF},   // ldc Rn,SPC
        {0x405A, "lds", 0xF0BF},   // lds Rn,FPUL
        {0x404A, nullptr, 0},
        {0x8A00, nullptr, 0},
        {0xF00F, nullptr, 0},
    };
    for (const Classification& c : cases) {
        const OpcodeEntry* entry = findOpcode(c.word);
        if (!c.mnemonic) {
            EXPECT_EQ(entry, nullptr) << std::hex << c.word;
            continue;
        }
        ASSERT_NE(entry, nullptr) << std::hex << c.word;
        EXPECT_STREQ(entry->mnemonic, c.mnemonic) << std::hex << c.word;
        EXPECT_EQ(entry->mask, c.mask) << std::hex << c.word;
    }
}

// The fields overlap, and each is filled whether or not the instruction uses it. The low byte 0xFE
// of 0x8FFE is 254 in low8 and -2 in imm8. 0xA7FF and 0xA800 lie on either side of the 12-bit sign
// change: 0x7FF stays 2047 and 0x800 becomes -2048, while their low bytes give -1 and 0.
TEST(OpcodeTable, SplitsOperands) {
    const Operands a = splitOperands(0x8FFE);
    EXPECT_EQ(a.n, 15u);
    EXPECT_EQ(a.m, 15u);
    EXPECT_EQ(a.imm8, -2);
    EXPECT_EQ(a.low8, 0xFEu);
    EXPECT_EQ(a.disp12, -2);
    const Operands b = splitOperands(0xA7FF);
    EXPECT_EQ(b.n, 7u);
    EXPECT_EQ(b.m, 15u);
    EXPECT_EQ(b.imm8, -1);
    EXPECT_EQ(b.disp12, 0x7FF);
    const Operands c = splitOperands(0xA800);
    EXPECT_EQ(c.disp12, -2048);
    EXPECT_EQ(c.imm8, 0);
    EXPECT_EQ(splitOperands(0x1234).m, 3u);
}

} // namespace
} // namespace dm::translator
