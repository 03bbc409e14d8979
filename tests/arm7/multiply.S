@ The multiplies, 32-bit and long, signed and unsigned, with and without
@ accumulating and S (only N and Z: C and V are the cores' own).
        .include "harness.inc"
cases:
        .irp pair, "r5, r6", "r3, r4", "r2, r2", "r2, r1", "r5, r0", "r3, r3", "r4, r4", "r6, r11"
        T "mul r0, \pair"
        T "muls r0, \pair; movmi r10, #1; moveq r12, #1"
        T "mla r0, \pair, r12"
        T "mlas r0, \pair, r1"
        .endr
        .irp op, umull, umlal, smull, smlal
        .irp pair, "r5, r6", "r3, r4", "r2, r2", "r2, r1", "r5, r0", "r3, r3", "r4, r4", "r6, r11"
        T "\op r0, r1, \pair"
        T "\op\()s r0, r1, \pair; movmi r10, #1; moveq r12, #1"
        T "\op r7, r8, \pair"
        .endr
        .endr
        T "mov r7, #0; mov r8, #0; smlals r7, r8, r0, r5"
        T "mvn r7, #0; mvn r8, #0; umlals r7, r8, r1, r1"
        FINISH
