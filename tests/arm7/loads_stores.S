@ Single word and byte transfers in every addressing mode: immediate and
@ register offsets (shifted), up and down, pre-indexed with and without
@ write-back, post-indexed, and the T variants. r0 points into the middle
@ of the scratch memory; words stay aligned (ARMv5 and the ARM7 rotate an
@ unaligned word differently).
        .include "harness.inc"
cases:
        .irp op, ldr, str, ldrb, strb
        .irp address, "[r0, #4]", "[r0, #-8]", "[r0, #12]!", "[r0, #-4]!", "[r0], #4", "[r0], #-16", "[r0]"
        T "ldr r0, =scratch + 16; \op r5, \address"
        .endr
        .irp address, "[r0, r11]", "[r0, -r11]", "[r0, r11]!", "[r0, -r11]!", "[r0], r11", "[r0], -r11"
        T "ldr r0, =scratch + 16; \op r6, \address"
        .endr
        .irp address, "[r0, r1, lsl #3]", "[r0, -r8, lsr #3]", "[r0, -r8, asr #3]!", "[r0], r8, lsr #2", "[r0, r9, ror #2]"
        T "ldr r0, =scratch + 16; mov r9, #16; \op r5, \address"
        .endr
        .endr
        .irp op, ldrt, strt, ldrbt, strbt
        T "ldr r0, =scratch + 16; \op r5, [r0], #4; \op r6, [r0], -r11"
        .endr
        @ Bytes at every offset; a load into its own base.
        .irp offset, 1, 2, 3, 5, 15
        T "ldr r0, =scratch + 16; ldrb r1, [r0, #\offset]; strb r5, [r0, #-\offset]"
        T "ldr r0, =scratch + 16; ldrsb r1, [r0, #-\offset]!"
        .endr
        T "ldr r0, =scratch + 16; ldr r0, [r0, #4]"
        T "ldr r0, =scratch + 16; ldrb r0, [r0, #-5]"
        T "ldr r0, =scratch + 16; str r0, [r0, #4]"
        @ A literal: the PC as base reads as the instruction + 8.
        T "ldr r1, [pc, #-4]; ldr r2, [pc]"
        FINISH
