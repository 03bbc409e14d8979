@ Data processing: every operation on pairs of values that make the
@ carries and overflows interesting, with and without S; the immediate
@ forms; the PC as an operand.
        .include "harness.inc"
cases:
        .irp op, and, eor, sub, rsb, add, adc, sbc, rsc, orr, bic
        .irp pair, "r5, r6", "r3, r4", "r2, r1", "r0, r0", "r4, r1", "r3, r3", "r1, r2"
        T "\op r0, \pair"
        T "\op\()s r0, \pair"
        .endr
        .endr
        .irp op, mov, mvn
        .irp source, r0, r3, r5, r2
        T "\op\()s r0, \source"
        .endr
        .endr
        .irp op, tst, teq, cmp, cmn
        .irp pair, "r5, r6", "r3, r4", "r2, r1", "r0, r0", "r4, r1", "r3, r3", "r1, r2", "r4, r3"
        T "\op \pair"
        .endr
        .endr
        @ Immediates: a rotation gives the carry its bit 31, none leaves it.
        T "movs r0, #0x80000000"
        T "movs r0, #0xFF"
        T "movs r0, #0"
        T "mvns r0, #0"
        T "ands r0, r2, #0xF000000F"
        T "orrs r0, r0, #0x3FC"
        T "adds r0, r4, #1"
        T "subs r0, r0, #1"
        T "rsbs r0, r1, #0"
        T "cmp r5, #0x12000000"
        T "cmn r2, #1"
        T "adcs r0, r2, #0"
        T "sbcs r0, r0, #0"
        T "rscs r0, r3, #0"
        T "teq r3, #0x80000000"
        T "tst r10, #0x0F"
        @ The PC reads as the instruction + 8.
        T "mov r0, pc; sub r1, pc, #4; add r2, pc, r11"
        @ Chains that carry through the C flag (64-bit arithmetic).
        T "adds r0, r2, r1; adc r1, r0, r0"
        T "subs r0, r0, r1; sbc r1, r0, r0"
        T "adds r0, r4, r4; adcs r1, r3, r3; adc r2, r0, #0"
        FINISH
