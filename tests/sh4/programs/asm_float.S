/* Single-precision floating point (FPSCR.PR = 0, as games run it), the
   64-bit pair moves of FPSCR.SZ = 1 with the XD registers, frchg, and the
   conversions between single and double. Routines take void f(const u32* in,
   u32* out) and leave FPSCR as they found it. */
    .text
    .align 2

#define FUNC(name) .globl name; .type name, @function; name:
#define ENTER sts.l fpscr, @-r15; mov #0, r0; lds r0, fpscr
#define LEAVE lds.l @r15+, fpscr
#define STORE(fr) fmov.s fr, @r5; add #4, r5
#define STORE_T movt r0; mov.l r0, @r5; add #4, r5
#define STORE_FPUL sts fpul, r0; mov.l r0, @r5; add #4, r5

/* in[0] = a, in[1] = b: out = a+b, a-b, a*b, a/b, a==b, a>b, b>a, |a|, -a,
   sqrt|a|, a*b+a (fmac), a as float bits through flds/fsts, ftrc a,
   float(int bits of b), 0, 1 */
FUNC(f_single)
    ENTER
    fmov.s @r4+, fr0
    fmov.s @r4, fr1
    add #-4, r4
    fmov fr0, fr2
    fadd fr1, fr2
    STORE(fr2)
    fmov fr0, fr3
    fsub fr1, fr3
    STORE(fr3)
    fmov fr0, fr4
    fmul fr1, fr4
    STORE(fr4)
    fmov fr0, fr5
    fdiv fr1, fr5
    STORE(fr5)
    fcmp/eq fr1, fr0
    STORE_T
    fcmp/gt fr1, fr0
    STORE_T
    fcmp/gt fr0, fr1
    STORE_T
    fmov fr0, fr6
    fabs fr6
    STORE(fr6)
    fmov fr0, fr7
    fneg fr7
    STORE(fr7)
    fsqrt fr6
    STORE(fr6)
    fmov fr0, fr8
    fmac fr0, fr1, fr8
    STORE(fr8)
    flds fr0, fpul
    fsts fpul, fr9
    STORE(fr9)
    ftrc fr0, fpul
    STORE_FPUL
    mov.l @(4,r4), r1
    lds r1, fpul
    float fpul, fr10
    STORE(fr10)
    fldi0 fr11
    STORE(fr11)
    fldi1 fr12
    STORE(fr12)
    LEAVE
    rts
    nop

/* The single-precision move forms: loads through @(R0,Rm) and stores
   through @(R0,Rn) and @-Rn. out[0..3] = in[1], in[0], in[2], in[3]. */
FUNC(f_moves)
    ENTER
    mov #4, r0
    fmov.s @(r0,r4), fr3
    mov #0, r0
    fmov.s @(r0,r4), fr4
    mov #8, r0
    fmov.s @(r0,r4), fr5
    mov #12, r0
    fmov.s @(r0,r4), fr6
    fmov.s fr3, @r5
    mov #4, r0
    fmov fr4, @(r0,r5)
    add #16, r5
    fmov.s fr6, @-r5
    fmov.s fr5, @-r5
    LEAVE
    rts
    nop

/* Pair moves with FPSCR.SZ set: the four words of in go through DR, XD
   and memory in 64-bit units (fmov.d in all forms), then back out. The
   two banks are also swapped with frchg in between. out[0..7]. */
FUNC(f_pairs)
    ENTER
    fschg
    mov r4, r1
    fmov @r1+, dr0
    fmov @r1+, xd2
    fmov dr0, xd0
    fmov xd2, dr2
    fmov xd0, xd4
    fmov dr2, dr4
    mov r5, r2
    fmov dr4, @r2
    add #16, r2
    fmov xd4, @-r2
    mov #16, r0
    fmov xd2, @(r0,r5)
    mov #8, r0
    fmov @(r0,r4), dr6
    mov #24, r0
    fmov dr6, @(r0,r5)
    fschg
    /* frchg: the back bank becomes FR; xd0 was a copy of dr0 */
    frchg
    fmov.s fr0, @(r0,r5)
    frchg
    LEAVE
    rts
    nop

/* Conversions: in[0] single a, in[1..2] a double d (low word first in
   memory). out[0..1] = double(a) (fcnvsd), out[2] = single(d) (fcnvds),
   out[3..4] d + double(a) computed in double precision, out[5] ftrc d,
   out[6..7] = float(int in[3]) in double. */
FUNC(f_convert)
    sts.l fpscr, @-r15
    mov.l .Lpr, r0
    lds r0, fpscr
    mov.l @r4, r1
    lds r1, fpul
    fcnvsd fpul, dr0
    fmov.s fr1, @r5
    mov #4, r0
    fmov.s fr0, @(r0,r5)
    add #4, r4
    mov.l @r4+, r1
    mov.l @r4+, r2
    lds r1, fpul
    fsts fpul, fr3
    lds r2, fpul
    fsts fpul, fr2
    fcnvds dr2, fpul
    sts fpul, r0
    mov.l r0, @(8,r5)
    fadd dr0, dr2
    mov #12, r0
    fmov.s fr3, @(r0,r5)
    mov #16, r0
    fmov.s fr2, @(r0,r5)
    ftrc dr2, fpul
    sts fpul, r0
    mov.l r0, @(20,r5)
    mov.l @r4, r1
    lds r1, fpul
    float fpul, dr4
    mov #24, r0
    fmov.s fr5, @(r0,r5)
    mov #28, r0
    fmov.s fr4, @(r0,r5)
    lds.l @r15+, fpscr
    rts
    nop
    .align 2
.Lpr: .long 0x00080000

/* FPUL and FPSCR through memory: lds.l/sts.l of both. out[0] = in[0]
   back through FPUL, out[1] the FPSCR that was loaded (with SZ set). */
FUNC(f_system)
    sts.l fpscr, @-r15
    mov.l @r4, r0
    mov.l r0, @-r15
    lds.l @r15+, fpul
    sts.l fpul, @-r15
    mov.l @r15+, r0
    mov.l r0, @r5
    mov.l .Lsz, r0
    mov.l r0, @-r15
    lds.l @r15+, fpscr
    sts.l fpscr, @-r15
    mov.l @r15+, r0
    mov.l r0, @(4,r5)
    lds.l @r15+, fpscr
    rts
    nop
    .align 2
.Lsz: .long 0x00100000
