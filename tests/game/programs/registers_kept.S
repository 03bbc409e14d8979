/* A check of the system calls' promise to keep every register but r0. */
#include "contract.h"

/* u32 registers_kept(u32 t): sets every register but r0 and r15 to a known
   value and the T bit to t, makes the ticks call, and returns 0 when all of
   them, T included, came back unchanged, else the number of the first
   register that changed plus 1 (16 for T). */
    .text
    .globl registers_kept
registers_kept:
    mov.l   r8, @-r15
    mov.l   r9, @-r15
    mov.l   r10, @-r15
    mov.l   r11, @-r15
    mov.l   r12, @-r15
    mov.l   r13, @-r15
    mov.l   r14, @-r15
    mov.l   r4, @-r15       /* the T bit wanted */
    mov     r4, r0
    cmp/eq  #1, r0
    mov     #1, r1
    mov     #2, r2
    mov     #3, r3
    mov     #4, r4
    mov     #5, r5
    mov     #6, r6
    mov     #7, r7
    mov     #8, r8
    mov     #9, r9
    mov     #10, r10
    mov     #11, r11
    mov     #12, r12
    mov     #13, r13
    mov     #14, r14
    trapa   #KIT_CALL_TICKS
    movt    r0
    mov.l   r0, @-r15       /* the T bit after the call */
    mov     #1, r0
    cmp/eq  r0, r1
    bf/s    .Lout
    mov     #2, r0
    mov     #2, r0
    cmp/eq  r0, r2
    bf/s    .Lout
    mov     #3, r0
    mov     #3, r0
    cmp/eq  r0, r3
    bf/s    .Lout
    mov     #4, r0
    mov     #4, r0
    cmp/eq  r0, r4
    bf/s    .Lout
    mov     #5, r0
    mov     #5, r0
    cmp/eq  r0, r5
    bf/s    .Lout
    mov     #6, r0
    mov     #6, r0
    cmp/eq  r0, r6
    bf/s    .Lout
    mov     #7, r0
    mov     #7, r0
    cmp/eq  r0, r7
    bf/s    .Lout
    mov     #8, r0
    mov     #8, r0
    cmp/eq  r0, r8
    bf/s    .Lout
    mov     #9, r0
    mov     #9, r0
    cmp/eq  r0, r9
    bf/s    .Lout
    mov     #10, r0
    mov     #10, r0
    cmp/eq  r0, r10
    bf/s    .Lout
    mov     #11, r0
    mov     #11, r0
    cmp/eq  r0, r11
    bf/s    .Lout
    mov     #12, r0
    mov     #12, r0
    cmp/eq  r0, r12
    bf/s    .Lout
    mov     #13, r0
    mov     #13, r0
    cmp/eq  r0, r13
    bf/s    .Lout
    mov     #14, r0
    mov     #14, r0
    cmp/eq  r0, r14
    bf/s    .Lout
    mov     #15, r0
    mov.l   @r15, r1
    mov.l   @(4,r15), r2
    cmp/eq  r1, r2
    bf/s    .Lout
    mov     #16, r0
    mov     #0, r0
.Lout:
    add     #8, r15
    mov.l   @r15+, r14
    mov.l   @r15+, r13
    mov.l   @r15+, r12
    mov.l   @r15+, r11
    mov.l   @r15+, r10
    mov.l   @r15+, r9
    rts
    mov.l   @r15+, r8
