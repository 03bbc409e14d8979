@ LDRH, STRH, LDRSH and LDRSB in their addressing modes (immediate and
@ register offsets, up and down, pre with and without write-back, post);
@ halfwords stay aligned.
        .include "harness.inc"
cases:
        .irp op, ldrh, strh, ldrsh, ldrsb
        .irp address, "[r0, #2]", "[r0, #-6]", "[r0, #14]!", "[r0, #-10]!", "[r0], #4", "[r0], #-2", "[r0]", "[r0, #0xF0]"
        T "ldr r0, =scratch + 16; \op r6, \address"
        .endr
        .irp address, "[r0, r11]", "[r0, -r11]", "[r0, r11]!", "[r0, -r11]!", "[r0], r11", "[r0], -r11"
        T "ldr r0, =scratch + 16; \op r6, \address"
        .endr
        .endr
        T "ldr r0, =scratch + 16; ldrsb r1, [r0, #3]; ldrsb r2, [r0, #-7]; ldrsh r3, [r0, #-8]"
        T "ldr r0, =scratch + 16; strh r6, [r0, #-12]; ldrh r1, [r0, #-12]; strh r2, [r0, #6]"
        T "ldr r0, =scratch + 16; ldrh r0, [r0, #2]"
        FINISH
