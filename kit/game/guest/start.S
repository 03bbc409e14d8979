/* Entry of a program for the kit: the kit enters the boot file's first byte
   with the stack at the top of RAM, the return address in PR and FPSCR in
   single precision (PR = 0; contract.h). Code built by GCC for -m4 expects
   double precision as the resting mode and switches to single around float
   work, so FPSCR is set to PR = 1, round to nearest, before any C code
   runs. .bss is cleared here: a program must not rely on the loader handing
   over zeroed RAM. Returning from here ends the game with main's result as
   the exit code. */
    .section .text.start, "ax"
    .globl _start
_start:
    sts.l   pr, @-r15
    mov.l   .Lfpscr, r0
    lds     r0, fpscr
    mov.l   .Lbss_start, r1
    mov.l   .Lbss_end, r2
    mov     #0, r0
1:  cmp/hs  r2, r1
    bt      2f
    mov.l   r0, @r1
    bra     1b
    add     #4, r1
2:  mov.l   .Lmain, r0
    jsr     @r0
    nop
    lds.l   @r15+, pr
    rts
    nop
    .align 2
.Lfpscr:     .long 0x00080000
.Lbss_start: .long __bss_start
.Lbss_end:   .long __bss_end
.Lmain:      .long main
