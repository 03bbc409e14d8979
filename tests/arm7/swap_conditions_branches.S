@ SWP and SWPB; every condition under every value of the flags; the
@ branches (B, BL, BX, writes to the PC by data processing, LDR and LDM)
@ and conditional instructions of each class.
        .include "harness.inc"
cases:
        T "ldr r0, =scratch + 16; swp r1, r5, [r0]"
        T "ldr r0, =scratch + 16; swp r1, r1, [r0]"
        T "ldr r0, =scratch + 19; swpb r1, r5, [r0]"
        T "ldr r0, =scratch + 16; swpb r2, r2, [r0]"

        .pushsection .rodata.names, "a"
3:      .asciz  "moveq r0, #1 ... movle r13, #1, mov al r14"
        .popsection
        .irp flags, 0x00000000, 0x10000000, 0x20000000, 0x30000000, 0x40000000, 0x50000000, 0x60000000, 0x70000000, 0x80000000, 0x90000000, 0xA0000000, 0xB0000000, 0xC0000000, 0xD0000000, 0xE0000000, 0xF0000000
        CASE    \flags
        moveq   r0, #1
        movne   r1, #1
        movcs   r2, #1
        movcc   r3, #1
        movmi   r4, #1
        movpl   r5, #1
        movvs   r6, #1
        movvc   r7, #1
        movhi   r8, #1
        movls   r9, #1
        movge   r10, #1
        movlt   r11, #1
        movgt   r12, #1
        movle   r13, #1
        moval   r14, #1
        DUMP    3b, \flags
        .endr

        T "b 4f; mov r0, #5; 4: mov r1, #6"
        T "bl 4f; mov r0, #5; 4: mov r1, r14"
        T "beq 4f; mov r0, #5; 4: bne 5f; mov r1, #5; 5: bcs 6f; mov r2, #5; 6: bmi 7f; mov r3, #5; 7:"
        T "blvs 4f; mov r0, #5; 4: blhi 5f; mov r1, #5; 5: mov r2, r14"
        T "mov r0, #3; 4: subs r0, r0, #1; add r1, r1, #1; bne 4b"
        T "adr r2, 4f; mov pc, r2; mov r0, #5; 4: mov r1, #6"
        T "adr r2, 4f; bx r2; mov r0, #5; 4: mov r1, #6"
        T "adr r2, 4f; sub r2, r2, #8; add pc, r2, #8; mov r0, #5; 4: mov r1, #6"
        T "ldr r0, =scratch; adr r2, 4f; str r2, [r0]; ldr pc, [r0]; mov r3, #5; 4: mov r4, #6"
        T "ldr r0, =scratch; adr r2, 4f; str r2, [r0, #4]; ldmia r0, {r1, pc}; mov r3, #5; 4: mov r4, #6"
        T "ldr r0, =scratch; adr r2, 4f; str r2, [r0, #4]; ldmia r0!, {r1, pc}; mov r3, #5; 4: mov r4, #6"
        T "ldr r0, =scratch; ldrne r1, [r0]; streq r5, [r0]; ldmiacs r0, {r2, r3}; stmiami r0, {r6, r7}"
        T "ldr r0, =scratch; swpvs r1, r5, [r0]; mulpl r2, r5, r6; umullhi r3, r4, r5, r6; ldrhge r7, [r0, #2]"
        T "addseq r0, r2, r1; movsne r1, r3, lsl #1; mrs r4, cpsr; and r4, r4, #0xF0000000"
        FINISH
