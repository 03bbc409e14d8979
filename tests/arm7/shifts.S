@ The barrel shifter: each kind by immediate amounts (with the amounts that
@ stand for 32 and RRX) and by registers holding 0, 1, 4, 31, 32, 33 and 255,
@ seen through a logical operation (the shifter's carry) and an arithmetic
@ one.
        .include "harness.inc"
cases:
        .irp source, r3, r5, r6, r2, r1
        .irp head, "movs r0,", "adds r0, r13,"
        T "\head \source, lsl #0"
        .irp kind, lsl, lsr, asr, ror
        .irp amount, 1, 4, 31
        T "\head \source, \kind #\amount"
        .endr
        .endr
        T "\head \source, lsr #32"
        T "\head \source, asr #32"
        T "\head \source, rrx"
        .irp kind, lsl, lsr, asr, ror
        .irp amount, r0, r1, r11, r7, r8, r9, r2
        T "\head \source, \kind \amount"
        .endr
        .endr
        .endr
        .endr
        @ A shift by a register uses only its bottom byte.
        T "mov r8, #0x100; orr r8, r8, #1; movs r0, r6, lsl r8"
        T "mov r8, #0x120; movs r0, r6, lsr r8"
        T "mov r8, #64; movs r0, r3, ror r8"
        T "mov r8, #40; movs r0, r3, asr r8; movs r1, r6, lsl r8"
        T "ands r0, r2, r6, ror #8; eors r1, r5, r5, lsr #1"
        T "bics r0, r2, r3, asr #31; orrs r1, r0, r4, lsl #1"
        T "mvns r0, r6, rrx; teq r3, r3, lsl #1"
        T "tst r1, r1, lsr #1; cmp r5, r6, ror r11"
        FINISH
