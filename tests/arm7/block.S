@ LDM and STM: the four modes with and without write-back, on lists of one
@ to five registers; the base in the list (loaded, or stored as the lowest);
@ a stack going down and up again.
        .include "harness.inc"
cases:
        .irp mode, ia, ib, da, db
        .irp list, "{r5}", "{r1-r3}", "{r1, r5, r9, r14}", "{r2, r4, r6, r10, r12}"
        T "ldr r0, =scratch + 16; stm\mode r0, \list"
        T "ldr r0, =scratch + 16; stm\mode r0!, \list"
        T "ldr r0, =scratch + 16; ldm\mode r0, \list"
        T "ldr r0, =scratch + 16; ldm\mode r0!, \list"
        .endr
        T "ldr r0, =scratch + 16; ldm\mode r0, {r0, r1}"
        T "ldr r1, =scratch + 16; ldm\mode r1, {r0-r2}"
        T "ldr r0, =scratch + 16; stm\mode r0!, {r0, r5}"
        T "ldr r0, =scratch + 16; stm\mode r0, {r0, r5, r6}"
        .endr
        T "ldr r13, =scratch + 32; stmdb r13!, {r1-r4}; ldmia r13!, {r5-r8}"
        T "ldr r13, =scratch + 16; push {r5, r6}; pop {r7}; pop {r8}"
        FINISH
