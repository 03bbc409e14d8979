/* Program entry shared by every test program. The harness and qemu-sh4 both
   hand over a usable stack in r15; FPSCR is set here to the value Linux gives
   a new process (double precision, round to nearest) so that both runners
   start from the same mode whatever their own reset value is. */
    .section .text.start, "ax"
    .globl _start
_start:
    mov.l .Lfpscr, r0
    lds r0, fpscr
    mov.l .Lmain, r0
    jsr @r0
    nop
    mov r0, r4
    mov #1, r3          /* exit */
    trapa #0x17
    .align 2
.Lfpscr: .long 0x00080000
.Lmain:  .long main
