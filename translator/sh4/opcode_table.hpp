#pragma once
// The SH-4 decoding table: one ordered list of rows, searched first to last.
#include <array>
#include <cstddef>
#include <cstdint>

namespace dm::translator {

/// One value per distinct mnemonic of the decoding table.
enum class Operation : std::uint8_t {
    clrt, nop, rts, sett, div0u, sleep, clrmac, rte, ldtlb, clrs, sets, fschg, frchg,
    ftrv, fcnvsd, fcnvds, fsca,
    bsrf, stc, braf, movt, sts, pref, ocbi, ocbp, ocbwb, movcaL,
    shll, shlr, rotl, rotr, shll2, shlr2, jsr, dt, cmpPz, cmpPl, shll8, shlr8, tasB,
    shal, shar, rotcl, rotcr, shll16, shlr16, jmp, stsL, ldsL, lds, stcL, ldcL, ldc,
    fsts, flds, float_, ftrc, fneg, fabs, fsqrt, fsrra, fldi0, fldi1, fipr,
    movB, movW, movL, mulL, macL, div0s, tst, and_, xor_, or_, cmpStr, xtrct, muluW, mulsW,
    cmpEq, cmpHs, cmpGe, div1, dmuluL, cmpHi, cmpGt, sub, subc, subv, add, dmulsL, addc, addv,
    shad, shld, macW, mov, not_, swapB, swapW, negc, neg, extuB, extuW, extsB, extsW,
    fadd, fsub, fmul, fdiv, fcmpEq, fcmpGt, fmovS, fmov, fmac,
    bt, bf, btS, bfS, trapa, mova, tstB, andB, xorB, orB, bra, bsr,
    count_
};

/// Operand layouts in assembler notation; n is bits 8 to 11, m bits 4 to 7.
enum class OperandForm : std::uint8_t {
    none,
    rn,             // Rn
    atRn,           // @Rn
    rmRn,           // Rm,Rn
    atRmRn,         // @Rm,Rn
    atRmIncRn,      // @Rm+,Rn
    atR0RmRn,       // @(R0,Rm),Rn
    rmAtRn,         // Rm,@Rn
    rmAtDecRn,      // Rm,@-Rn
    rmAtR0Rn,       // Rm,@(R0,Rn)
    r0AtRn,         // R0,@Rn (movca.l)
    atRmIncAtRnInc, // @Rm+,@Rn+
    dispRmRn,       // @(disp,Rm),Rn
    rmDispRn,       // Rm,@(disp,Rn)
    r0DispRm,       // R0,@(disp,Rm): the register is the m field
    dispRmR0,       // @(disp,Rm),R0
    r0DispGbr,      // R0,@(disp,GBR)
    dispGbrR0,      // @(disp,GBR),R0
    dispPcR0,       // @(disp,PC),R0 (mova)
    wordDispPcRn,   // mov.w @(disp,PC),Rn
    longDispPcRn,   // mov.l @(disp,PC),Rn
    immR0,          // #imm,R0
    immRn,          // #imm,Rn
    immAtR0Gbr,     // #imm,@(R0,GBR)
    imm,            // #imm (trapa)
    branch8,        // label, 8-bit displacement
    branch12,       // label, 12-bit displacement
    crRn,           // CR,Rn
    crAtDecRn,      // CR,@-Rn
    atRnIncCr,      // @Rn+,CR
    rnCr,           // Rn,CR
    srRn,           // SR,Rn (system register)
    srAtDecRn,      // SR,@-Rn
    atRnIncSr,      // @Rn+,SR
    rnSr,           // Rn,SR
    bankRn,         // Rm_BANK,Rn
    bankAtDecRn,    // Rm_BANK,@-Rn
    atRnIncBank,    // @Rn+,Rm_BANK
    rnBank,         // Rn,Rm_BANK
    frn,            // FRn
    frmFrn,         // FRm,FRn
    fr0FrmFrn,      // FR0,FRm,FRn
    fpulFrn,        // FPUL,FRn
    frnFpul,        // FRn,FPUL
    fpulDrn,        // FPUL,DRn
    drnFpul,        // DRn,FPUL
    fvmFvn,         // FVm,FVn
    xmtrxFvn,       // XMTRX,FVn
    atRmFrn,        // @Rm,FRn
    atRmIncFrn,     // @Rm+,FRn
    atR0RmFrn,      // @(R0,Rm),FRn
    frmAtRn,        // FRm,@Rn
    frmAtDecRn,     // FRm,@-Rn
    frmAtR0Rn,      // FRm,@(R0,Rn)
};

struct OpcodeEntry {
    std::uint16_t mask;
    std::uint16_t match;
    const char* mnemonic;
    Operation operation;
    OperandForm form;
    bool delayed;
};

/// Fields of an instruction word.
struct Operands {
    unsigned n;     // bits 8 to 11
    unsigned m;     // bits 4 to 7
    int imm8;       // bits 0 to 7, signed (also the 8-bit branch displacement)
    int disp12;     // bits 0 to 11, signed
    unsigned low8;  // bits 0 to 7, unsigned
};

inline constexpr std::size_t kOpcodeRows = 193;
extern const std::array<OpcodeEntry, kOpcodeRows> kOpcodeTable;

/// The first row whose mask and match accept w, or nullptr (an illegal word).
const OpcodeEntry* findOpcode(std::uint16_t w);

Operands splitOperands(std::uint16_t w);

} // namespace dm::translator
