/* Instructions that qemu-sh4 cannot judge: privileged ones that its user
   mode refuses (ldc/stc of SR, VBR, SSR, SPC, DBR, SGR and the banked
   registers, rte, ldtlb, sleep), ones that it lacks or gets wrong (fsca,
   fsrra, fipr, ftrv; rotl/rotr T, addv/subv, mac.w and mac.l saturation,
   ftrc of NaN). This program runs only recompiled; its expected output,
   asm_manual.expected, follows the SH-4 manual's definitions.
   Routines take void name(u32* out). */
    .text
    .align 2

#define FUNC(name) .globl name; .type name, @function; name:

/* Register banks through SR.MD and SR.RB. */
FUNC(m_banks)
    mov.l r8, @-r15
    mov r4, r8
    clrt
    stc sr, r0
    mov.l r0, @r8           /* out[0]: user mode, T clear: 0 */
    mov.l .Lmd, r1
    ldc r1, sr
    stc sr, r0
    mov.l r0, @(4,r8)       /* out[1]: 0x40000000 */
    mov #1, r0
    mov #2, r1
    mov.l .Lmdrb, r2
    ldc r2, sr              /* bank 1 live; bank 0 is R0_BANK.. */
    mov #5, r0
    stc r0_bank, r3
    mov.l r3, @(8,r8)       /* out[2]: bank 0's r0 = 1 */
    stc r1_bank, r3
    mov.l r3, @(12,r8)      /* out[3]: 2 */
    mov #9, r3
    ldc r3, r0_bank
    stc.l r1_bank, @-r15
    mov.l @r15+, r3
    mov.l r3, @(16,r8)      /* out[4]: 2 */
    mov #7, r3
    mov.l r3, @-r15
    ldc.l @r15+, r1_bank
    mov #0, r3
    ldc r3, sr              /* user mode: bank 0 live again */
    mov.l r0, @(20,r8)      /* out[5]: 9 */
    mov.l r1, @(24,r8)      /* out[6]: 7 */
    mov.l .Lmd, r2
    ldc r2, sr              /* privileged, RB clear: bank 1 is Rn_BANK */
    stc r0_bank, r3
    mov.l r3, @(28,r8)      /* out[7]: bank 1's r0 = 5 */
    mov #0, r3
    ldc r3, sr
    rts
    mov.l @r15+, r8
    .align 2
.Lmd:   .long 0x40000000
.Lmdrb: .long 0x60000000

/* The other control registers, plain and through the stack. */
FUNC(m_control)
    mov.l .Lc1, r0
    ldc r0, vbr
    add #1, r0
    ldc r0, ssr
    add #1, r0
    ldc r0, spc
    add #1, r0
    ldc r0, dbr
    stc vbr, r1
    mov.l r1, @r4           /* out[0]: 0x8c001000 */
    stc ssr, r1
    mov.l r1, @(4,r4)       /* out[1]: 0x8c001001 */
    stc spc, r1
    mov.l r1, @(8,r4)       /* out[2]: 0x8c001002 */
    stc dbr, r1
    mov.l r1, @(12,r4)      /* out[3]: 0x8c001003 */
    stc sgr, r1
    mov.l r1, @(16,r4)      /* out[4]: 0 (never written) */
    mov.l .Lc2, r0
    mov.l r0, @-r15
    ldc.l @r15+, vbr
    mov.l r0, @-r15
    ldc.l @r15+, ssr
    mov.l r0, @-r15
    ldc.l @r15+, spc
    mov.l r0, @-r15
    ldc.l @r15+, dbr
    stc.l vbr, @-r15
    stc.l ssr, @-r15
    stc.l spc, @-r15
    stc.l dbr, @-r15
    stc.l sgr, @-r15
    mov.l @r15+, r1
    mov.l r1, @(20,r4)      /* out[5]: sgr 0 */
    mov.l @r15+, r1
    mov.l r1, @(24,r4)      /* out[6]: dbr 0x12345678 */
    mov.l @r15+, r1
    mov.l r1, @(28,r4)      /* out[7]: spc */
    mov.l @r15+, r1
    mov.l r1, @(32,r4)      /* out[8]: ssr */
    mov.l @r15+, r1
    mov.l r1, @(36,r4)      /* out[9]: vbr */
    /* SR through the stack: T and S survive the round trip */
    mov.l .Lsr, r0
    mov.l r0, @-r15
    ldc.l @r15+, sr
    stc.l sr, @-r15
    mov.l @r15+, r1
    mov #0, r0
    ldc r0, sr
    rts
    mov.l r1, @(40,r4)      /* out[10]: 0x00000003 */
    .align 2
.Lc1: .long 0x8c001000
.Lc2: .long 0x12345678
.Lsr: .long 0x00000003

/* rte: SR comes from SSR before the slot runs, the return goes to SPC. */
FUNC(m_rte)
    mova .Lrte_target, r0
    ldc r0, spc
    mov #1, r0
    ldc r0, ssr             /* user mode, T set */
    clrt
    mov #0, r3
    rte
    movt r3                 /* slot: sees the T of the restored SR */
    mov #99, r3
    .align 2
.Lrte_target:
    mov.l r3, @r4           /* out[0]: 1 */
    movt r0
    mov.l r0, @(4,r4)       /* out[1]: 1 */
    stc sr, r0
    mov #0, r1
    ldc r1, sr
    rts
    mov.l r0, @(8,r4)       /* out[2]: 1 */

/* ldtlb and the cache hooks do nothing without handlers; sleep returns to
   the next instruction when its handler leaves PC alone. */
FUNC(m_misc)
    ldtlb
    sleep
    mov.l .Lgood, r0
    rts
    mov.l r0, @r4           /* out[0]: 0x600d */
    .align 2
.Lgood: .long 0x600d

/* Floating point in single precision: fsca, fsrra, fipr, ftrv, ftrc NaN. */
FUNC(m_float)
    sts.l fpscr, @-r15
    mov #0, r0
    lds r0, fpscr
    mov.l .Lquarter, r0
    lds r0, fpul
    fsca fpul, dr0
    fmov.s fr0, @r4         /* out[0]: sin(pi/2) = 1.0 */
    add #4, r4
    fmov.s fr1, @r4         /* out[1]: cos(pi/2) = 0 */
    add #4, r4
    mov.l .Lhalf_turn, r0
    lds r0, fpul
    fsca fpul, dr2
    fmov.s fr2, @r4         /* out[2]: 0 */
    add #4, r4
    fmov.s fr3, @r4         /* out[3]: -1.0 */
    add #4, r4
    mov.l .Leighth, r0
    lds r0, fpul
    fsca fpul, dr4
    fmov.s fr4, @r4         /* out[4]: sqrt(2)/2 rounded */
    add #4, r4
    fmov.s fr5, @r4         /* out[5]: the same */
    add #4, r4
    mov.l .Lfour, r0
    lds r0, fpul
    fsts fpul, fr6
    fsrra fr6
    fmov.s fr6, @r4         /* out[6]: 1/sqrt(4) = 0.5 */
    add #4, r4
    mov.l .Lquarterf, r0
    lds r0, fpul
    fsts fpul, fr7
    fsrra fr7
    fmov.s fr7, @r4         /* out[7]: 1/sqrt(0.25) = 2.0 */
    add #4, r4
    /* fipr fv0,fv4: (1,2,3,4).(5,6,7,8) = 70 into fr7 */
    mova .Lvectors, r0
    fmov.s @r0+, fr0
    fmov.s @r0+, fr1
    fmov.s @r0+, fr2
    fmov.s @r0+, fr3
    fmov.s @r0+, fr4
    fmov.s @r0+, fr5
    fmov.s @r0+, fr6
    fmov.s @r0+, fr7
    fipr fv0, fv4
    fmov.s fr7, @r4         /* out[8]: 70.0 */
    add #4, r4
    fmov.s fr4, @r4         /* out[9]: 5.0, unchanged */
    add #4, r4
    /* XMTRX: swap x and y, double z: built in FR, moved to XF by frchg */
    fldi0 fr0
    fldi1 fr1
    fldi0 fr2
    fldi0 fr3
    fldi1 fr4
    fldi0 fr5
    fldi0 fr6
    fldi0 fr7
    fldi0 fr8
    fldi0 fr9
    fldi1 fr10
    fadd fr10, fr10
    fldi0 fr11
    fldi0 fr12
    fldi0 fr13
    fldi0 fr14
    fldi1 fr15
    frchg
    mova .Lvectors, r0
    fmov.s @r0+, fr8
    fmov.s @r0+, fr9
    fmov.s @r0+, fr10
    fmov.s @r0+, fr11
    ftrv xmtrx, fv8
    fmov.s fr8, @r4         /* out[10]: 2.0 */
    add #4, r4
    fmov.s fr9, @r4         /* out[11]: 1.0 */
    add #4, r4
    fmov.s fr10, @r4        /* out[12]: 6.0 */
    add #4, r4
    fmov.s fr11, @r4        /* out[13]: 4.0 */
    add #4, r4
    frchg
    mov.l .Lnan, r0
    lds r0, fpul
    fsts fpul, fr0
    ftrc fr0, fpul
    sts fpul, r0
    mov.l r0, @r4           /* out[14]: 0x80000000 */
    lds.l @r15+, fpscr
    rts
    nop
    .align 2
.Lquarter:   .long 0x4000
.Lhalf_turn: .long 0x18000
.Leighth:    .long 0x2000
.Lfour:      .long 0x40800000
.Lquarterf:  .long 0x3e800000
.Lnan:       .long 0x7fbfffff
.Lvectors:   .float 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0

/* Integer results that qemu-sh4 7.2 gets wrong: rotl/rotr T, addv/subv
   into Rn with Rm unchanged, and the saturation of mac.l and mac.w. */
FUNC(m_integer)
    mov.l .Lmin, r1
    rotl r1
    movt r0
    mov.l r1, @r4           /* out[0]: rotl 0x80000000 = 1 */
    mov.l r0, @(4,r4)       /* out[1]: T = 1 */
    mov #1, r1
    rotr r1
    movt r0
    mov.l r1, @(8,r4)       /* out[2]: 0x80000000 */
    mov.l r0, @(12,r4)      /* out[3]: T = 1 */
    mov.l .Lmax, r1
    mov #1, r2
    addv r2, r1
    movt r0
    mov.l r1, @(16,r4)      /* out[4]: 0x80000000 */
    mov.l r0, @(20,r4)      /* out[5]: overflow T = 1 */
    mov.l r2, @(24,r4)      /* out[6]: Rm unchanged, 1 */
    mov.l .Lmin, r1
    subv r2, r1
    movt r0
    mov.l r1, @(28,r4)      /* out[7]: 0x7fffffff */
    mov.l r0, @(32,r4)      /* out[8]: T = 1 */
    mov #0, r1
    mov #-1, r2
    subv r2, r1
    movt r0
    mov.l r1, @(36,r4)      /* out[9]: 1 */
    mov.l r0, @(40,r4)      /* out[10]: no overflow, 0 */
    /* mac.w under S: MACL saturates, MACH keeps its value */
    mova .Lmac_words, r0
    mov r0, r5
    mov r0, r6
    mov.l .Lmach, r1
    lds r1, mach
    mov.l .Lmacl_high, r1
    lds r1, macl
    sets
    mac.w @r5+, @r6+
    clrs
    sts mach, r1
    mov.l r1, @(44,r4)      /* out[11]: 0x1234 */
    sts macl, r1
    mov.l r1, @(48,r4)      /* out[12]: 0x7fffffff */
    /* mac.l under S: the 48-bit accumulator saturates */
    mova .Lmac_longs, r0
    mov r0, r5
    mov r0, r6
    clrmac
    sets
    mac.l @r5+, @r6+
    clrs
    sts mach, r1
    mov.l r1, @(52,r4)      /* out[13]: 0x00007fff */
    sts macl, r1
    rts
    mov.l r1, @(56,r4)      /* out[14]: 0xffffffff */
    .align 2
.Lmin:       .long 0x80000000
.Lmax:       .long 0x7fffffff
.Lmach:      .long 0x1234
.Lmacl_high: .long 0x7ffffff0
.Lmac_words: .word 0x100, 0
.Lmac_longs: .long 0x7fffffff
