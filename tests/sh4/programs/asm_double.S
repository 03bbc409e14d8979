/* Double-precision mode (FPSCR.PR = 1, what Linux gives a process) on odd
   registers: fabs and fneg change the sign of FRn alone in either mode, and
   the 32-bit moves (fmov with SZ = 0, flds, fsts) move FRn alone. Routines
   take void f(const u32* in, u32* out) and leave FPSCR as they found it. */
    .text
    .align 2

#define FUNC(name) .globl name; .type name, @function; name:
#define LOAD_ALL(r) \
    fmov.s @r+, fr0; fmov.s @r+, fr1; fmov.s @r+, fr2; fmov.s @r+, fr3; \
    fmov.s @r+, fr4; fmov.s @r+, fr5; fmov.s @r+, fr6; fmov.s @r+, fr7; \
    fmov.s @r+, fr8; fmov.s @r+, fr9; fmov.s @r+, fr10; fmov.s @r+, fr11; \
    fmov.s @r+, fr12; fmov.s @r+, fr13; fmov.s @r+, fr14; fmov.s @r+, fr15
/* Stores FR0 to FR15 at r[0..15] and leaves r past them. */
#define STORE_ALL(r) \
    add #64, r; \
    fmov.s fr15, @-r; fmov.s fr14, @-r; fmov.s fr13, @-r; fmov.s fr12, @-r; \
    fmov.s fr11, @-r; fmov.s fr10, @-r; fmov.s fr9, @-r; fmov.s fr8, @-r; \
    fmov.s fr7, @-r; fmov.s fr6, @-r; fmov.s fr5, @-r; fmov.s fr4, @-r; \
    fmov.s fr3, @-r; fmov.s fr2, @-r; fmov.s fr1, @-r; fmov.s fr0, @-r; \
    add #64, r
#define STORE_FPUL sts fpul, r0; mov.l r0, @r5; add #4, r5
#define DOUBLE_MODE mov.l .Lpr, r0; lds r0, fpscr
#define SINGLE_MODE mov #0, r0; lds r0, fpscr

/* in[0..15] = FR0 to FR15; out[0..15] = them after fneg/fabs on odd and
   even registers, first with PR = 1, then with PR = 0. */
FUNC(d_signs)
    sts.l fpscr, @-r15
    SINGLE_MODE
    LOAD_ALL(r4)
    DOUBLE_MODE
    fneg fr1
    fabs fr3
    fneg fr0
    fabs fr14
    fneg fr15
    fabs fr9
    fneg fr9
    SINGLE_MODE
    fabs fr5
    fneg fr6
    fneg fr13
    fabs fr0
    STORE_ALL(r5)
    lds.l @r15+, fpscr
    rts
    nop

/* in[0..15] = FR0 to FR15; out[0..15] = them after 32-bit moves between
   odd and even registers with PR = 1, out[16] = FPUL. */
FUNC(d_moves)
    sts.l fpscr, @-r15
    SINGLE_MODE
    LOAD_ALL(r4)
    DOUBLE_MODE
    fmov fr1, fr4
    fmov fr6, fr3
    fmov fr11, fr13
    flds fr7, fpul
    fsts fpul, fr9
    flds fr2, fpul
    fsts fpul, fr15
    flds fr5, fpul
    SINGLE_MODE
    STORE_ALL(r5)
    STORE_FPUL
    lds.l @r15+, fpscr
    rts
    nop

    .align 2
.Lpr: .long 0x00080000
