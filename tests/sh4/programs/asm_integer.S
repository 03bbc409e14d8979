/* Integer instructions that compilers rarely emit. Every routine follows the
   C calling convention: void name(u32 a, u32 b, u32* out), arguments in r4,
   r5, r6; results are stored through out and printed by asm_integer_main.c. */
    .text
    .align 2

#define FUNC(name) .globl name; .type name, @function; name:

/* out[0] = xtrct a,b; out[1] = cmp/str a,b */
FUNC(t_xtrct_cmpstr)
    mov r5, r1
    xtrct r4, r1
    mov.l r1, @r6
    cmp/str r4, r5
    movt r0
    rts
    mov.l r0, @(4,r6)

/* out[0] = swap.b a; out[1] = swap.w a */
FUNC(t_swap)
    swap.b r4, r0
    mov.l r0, @r6
    swap.w r4, r0
    rts
    mov.l r0, @(4,r6)

/* Rotations and shifts with T taken from b's low bit: out[2k] value,
   out[2k+1] the T bit after the instruction. qemu-sh4 7.2 leaves T unset
   after rotl and rotr, so only their values are compared (NOT). */
#define ROT(insn, slot) \
    shlr r1; mov r4, r0; insn r0; mov.l r0, @(slot*8,r6); movt r0; mov.l r0, @(slot*8+4,r6); mov r5, r1
#define ROT_NOT(insn, slot) \
    shlr r1; mov r4, r0; insn r0; mov.l r0, @(slot*8,r6); mov r5, r1
FUNC(t_rotate)
    mov r5, r1
    ROT(rotcl, 0)
    ROT(rotcr, 1)
    ROT_NOT(rotl, 2)
    ROT_NOT(rotr, 3)
    ROT(shal, 4)
    ROT(shar, 5)
    ROT(shll, 6)
    ROT(shlr, 7)
    add #64, r6
    mov r4, r0
    shll2 r0
    shll8 r0
    shll16 r0
    mov.l r0, @r6
    mov r4, r0
    shlr2 r0
    shlr8 r0
    shlr16 r0
    rts
    mov.l r0, @(4,r6)

/* out[0] = shad b,a; out[1] = shld b,a (a shifted by b) */
FUNC(t_shift_dynamic)
    mov r4, r0
    shad r5, r0
    mov.l r0, @r6
    mov r4, r0
    shld r5, r0
    rts
    mov.l r0, @(4,r6)

/* tas.b on the byte a stored at out[0]: out[1] = T, out[0] the byte after */
FUNC(t_tas)
    mov.b r4, @r6
    tas.b @r6
    movt r0
    rts
    mov.l r0, @(4,r6)

/* The GBR forms on out[0..3]: the byte logic operations, and moves with
   displacements; GBR is restored before returning. */
FUNC(t_gbr)
    stc.l gbr, @-r15
    stc gbr, r3
    ldc r6, gbr
    mov.l r4, @r6
    mov #0, r0
    or.b #0x81, @(r0,gbr)
    and.b #0xf3, @(r0,gbr)
    xor.b #0x5a, @(r0,gbr)
    tst.b #0x10, @(r0,gbr)
    movt r1
    mov.l r1, @(4,r6)
    mov.b @(0,gbr), r0
    mov.l r0, @(8,r6)
    mov.w @(0,gbr), r0
    mov.w r0, @(14,gbr)
    mov.l @(0,gbr), r0
    mov.b r0, @(13,gbr)
    mov r5, r0
    mov.l r0, @(16,gbr)
    mov.l @(16,gbr), r0
    add #1, r0
    mov.l r0, @(20,gbr)
    ldc r3, gbr
    rts
    ldc.l @r15+, gbr

/* mac.l over four pairs at a and b, S bit set when out[0] is nonzero on
   entry; out[0] = MACH, out[1] = MACL. */
FUNC(t_macl)
    mov.l @r6, r0
    clrs
    tst r0, r0
    bt 1f
    sets
1:  clrmac
    mac.l @r4+, @r5+
    mac.l @r4+, @r5+
    mac.l @r4+, @r5+
    mac.l @r4+, @r5+
    clrs
    sts mach, r0
    mov.l r0, @r6
    sts macl, r0
    rts
    mov.l r0, @(4,r6)

/* mac.w the same way with 16-bit operands, one in the low half of each
   word (qemu-sh4 reads mac.w operands with an aligned 32-bit access, so
   every operand here sits at a multiple of four). */
#define MACW mac.w @r4+, @r5+; add #2, r4; add #2, r5
FUNC(t_macw)
    mov.l @r6, r0
    clrs
    tst r0, r0
    bt 1f
    sets
1:  clrmac
    MACW
    MACW
    MACW
    MACW
    clrs
    sts mach, r0
    mov.l r0, @r6
    sts macl, r0
    rts
    mov.l r0, @(4,r6)

/* Unsigned 32/32 division with div0u and 32 div1 steps: out[0] quotient,
   out[1] the partial remainder register, out[2] T. */
FUNC(t_divu)
    mov #0, r2
    div0u
    .rept 32
    rotcl r4
    div1 r5, r2
    .endr
    rotcl r4
    mov.l r4, @r6
    mov.l r2, @(4,r6)
    movt r0
    rts
    mov.l r0, @(8,r6)

/* Signed 32/32 division with div0s: out[0] quotient, out[1] remainder
   register, out[2] the Q and M bits as div0s left them (read back through
   the T of a second div0s). */
FUNC(t_divs)
    mov r4, r1
    mov r5, r0
    mov r1, r2
    rotcl r2
    subc r2, r2
    xor r3, r3
    subc r3, r1
    div0s r0, r2
    movt r7
    .rept 32
    rotcl r1
    div1 r0, r2
    .endr
    rotcl r1
    addc r3, r1
    mov.l r1, @r6
    mov.l r2, @(4,r6)
    rts
    mov.l r7, @(8,r6)

/* Carries and overflows: out[0..9] = addc, T, addv, T, subc, T, subv, T,
   negc, T; T enters as b's low bit for addc, subc and negc. qemu-sh4 7.2
   writes the sum of addv and the difference of subv into Rm and computes
   the T of subv wrongly, so those two run with Rn equal to Rm here (a + a
   and a - a), where the SH-4's answer is unambiguous. */
FUNC(t_carry)
    mov r5, r1
    shlr r1
    mov r4, r0
    addc r5, r0
    mov.l r0, @r6
    movt r0
    mov.l r0, @(4,r6)
    mov r4, r0
    addv r0, r0
    mov.l r0, @(8,r6)
    movt r0
    mov.l r0, @(12,r6)
    mov r5, r1
    shlr r1
    mov r4, r0
    subc r5, r0
    mov.l r0, @(16,r6)
    movt r0
    mov.l r0, @(20,r6)
    mov r4, r0
    subv r0, r0
    mov.l r0, @(24,r6)
    movt r0
    mov.l r0, @(28,r6)
    mov r5, r1
    shlr r1
    negc r4, r0
    mov.l r0, @(32,r6)
    movt r0
    rts
    mov.l r0, @(36,r6)

/* Every comparison of a and b, packed one T bit per bit position. */
FUNC(t_compare)
    mov #0, r1
    cmp/eq r5, r4
    movt r1
    cmp/hs r5, r4
    movt r0
    add r0, r0
    or r0, r1
    cmp/ge r5, r4
    movt r0
    shll2 r0
    or r0, r1
    cmp/hi r5, r4
    movt r0
    shll2 r0
    add r0, r0
    or r0, r1
    cmp/gt r5, r4
    movt r0
    shll2 r0
    shll2 r0
    or r0, r1
    cmp/pl r4
    movt r0
    shll8 r0
    or r0, r1
    cmp/pz r4
    movt r0
    shll8 r0
    add r0, r0
    or r0, r1
    tst r5, r4
    movt r0
    shll16 r0
    or r0, r1
    mov r4, r0
    cmp/eq #-3, r0
    movt r0
    shll16 r0
    add r0, r0
    or r0, r1
    mov r4, r0
    tst #0x41, r0
    movt r0
    shll16 r0
    shll2 r0
    or r0, r1
    rts
    mov.l r1, @r6

/* Multiplies: out[0] mul.l, out[1] muls.w, out[2] mulu.w, out[3..4]
   dmuls.l, out[5..6] dmulu.l (MACH then MACL). */
FUNC(t_multiply)
    mul.l r5, r4
    sts macl, r0
    mov.l r0, @r6
    muls.w r5, r4
    sts macl, r0
    mov.l r0, @(4,r6)
    mulu.w r5, r4
    sts macl, r0
    mov.l r0, @(8,r6)
    dmuls.l r5, r4
    sts mach, r0
    mov.l r0, @(12,r6)
    sts macl, r0
    mov.l r0, @(16,r6)
    dmulu.l r5, r4
    sts.l mach, @-r15
    sts.l macl, @-r15
    mov.l @r15+, r0
    mov.l r0, @(24,r6)
    mov.l @r15+, r0
    mov.l r0, @(20,r6)
    /* lds/lds.l back into MACH and MACL and read them again */
    mov.l r4, @-r15
    lds.l @r15+, mach
    lds r5, macl
    sts mach, r0
    mov.l r0, @(28,r6)
    sts macl, r0
    rts
    mov.l r0, @(32,r6)

/* Extensions, not, neg, dt: out[0..3] exts.b, exts.w, extu.b, extu.w,
   out[4] not, out[5] neg, out[6] the number of dt steps from a & 15 down,
   out[7] a with xor #0xa5, out[8] with or #0x3c, out[9] with and #0x0f. */
FUNC(t_extend)
    exts.b r4, r0
    mov.l r0, @r6
    exts.w r4, r0
    mov.l r0, @(4,r6)
    extu.b r4, r0
    mov.l r0, @(8,r6)
    extu.w r4, r0
    mov.l r0, @(12,r6)
    not r4, r0
    mov.l r0, @(16,r6)
    neg r4, r0
    mov.l r0, @(20,r6)
    mov r4, r1
    mov #15, r0
    and r0, r1
    add #1, r1
    mov #0, r2
1:  add #1, r2
    dt r1
    bf 1b
    mov.l r2, @(24,r6)
    mov r4, r0
    xor #0xa5, r0
    mov.l r0, @(28,r6)
    mov r4, r0
    or #0x3c, r0
    mov.l r0, @(32,r6)
    mov r4, r0
    and #0x0f, r0
    rts
    mov.l r0, @(36,r6)

/* Cache instructions: movca.l stores like mov.l; pref, ocbwb, ocbp and
   ocbi (on a line that movca.l did not allocate) change nothing. */
FUNC(t_cache)
    mov r4, r0
    movca.l r0, @r6
    ocbwb @r6
    pref @r6
    add #32, r6
    ocbp @r6
    ocbi @r6
    mov r5, r0
    rts
    mov.l r0, @r6

/* braf through a table of two-instruction entries: returns 10 * (a + 1)
   for a in 0..3, with the value set in each entry's delay slot. */
FUNC(t_braf)
    mov r4, r0
    shll2 r0
    braf r0
    nop
.Lbraf_table:
    bra .Lbraf_end
    mov #10, r0
    bra .Lbraf_end
    mov #20, r0
    bra .Lbraf_end
    mov #30, r0
    bra .Lbraf_end
    mov #40, r0
.Lbraf_end:
    rts
    nop

/* bsrf into a table of subroutines; out[0] their result, out[1] the
   difference between PR as the slot of bsrf saw it and PR after the return
   (zero: bsrf sets PR before its slot runs). */
FUNC(t_bsrf)
    sts.l pr, @-r15
    mov r4, r0
    shll2 r0
    mov.l .Lbsrf_offset, r1
    add r1, r0
    bsrf r0
    sts pr, r2
.Lbsrf_ret:
    sts pr, r3
    sub r3, r2
    mov.l r1, @r6
    mov.l r2, @(4,r6)
    lds.l @r15+, pr
    rts
    nop
    .align 2
.Lbsrf_offset: .long .Lbsrf_table - .Lbsrf_ret
.Lbsrf_table:
    rts
    mov #11, r1
    rts
    mov #22, r1
    rts
    mov #33, r1

/* Delay slots that change what the branch reads: the branch uses the value
   from before the slot. out[0..5] one marker each. */
FUNC(t_slots)
    sts.l pr, @-r15
    /* jmp @r1 whose slot overwrites r1 */
    mova .Ls1, r0
    mov r0, r1
    jmp @r1
    mov #0, r1
    mov #99, r0
    .align 2
.Ls1:
    mov.l r1, @r6
    /* bt/s whose slot sets T: the branch was decided on the old T */
    mov #1, r2
    clrt
    bt/s .Ls2
    sett
    mov #2, r2
.Ls2:
    mov.l r2, @(4,r6)
    /* bf/s whose slot clears T */
    mov #1, r2
    sett
    bf/s .Ls3
    clrt
    mov #3, r2
.Ls3:
    movt r0
    add r0, r2
    mov.l r2, @(8,r6)
    /* braf whose slot changes the offset register */
    mov #4, r0
    braf r0
    add #8, r0
.Ls4:
    mov #77, r0
    nop
    mov.l r0, @(12,r6)
    /* bsr whose slot reads PR: it already holds the return address */
    bsr .Lsub
    sts pr, r2
    sts pr, r3
    sub r3, r2
    mov.l r2, @(16,r6)
    /* rts whose slot loads PR: the return goes to the old PR */
    mov.l .Lret_addr, r7
    bsr .Lsub2
    nop
    mov.l r0, @(20,r6)
    lds.l @r15+, pr
    rts
    nop
.Lsub:
    rts
    nop
.Lsub2:
    mov #55, r0
    rts
    lds r7, pr
    .align 2
.Lret_addr: .long 0
