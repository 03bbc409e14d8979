/* The kit's contract with the SH-4 programs it runs: where a boot file is
   loaded and entered, the numbers of its system calls and the values they
   pass. Plain macros, so that one header serves the game program (C++),
   the programs written for the kit (C, built with sh4-linux-gnu-gcc) and
   their assembly files. */
#ifndef KIT_GUEST_CONTRACT_H
#define KIT_GUEST_CONTRACT_H

/* The boot file is copied to KIT_BOOT_ADDRESS and entered at its first byte
   with r15 = KIT_STACK_TOP and PR = KIT_RETURN_ADDRESS: returning there
   ends the game with r0 as its exit code. SR and FPSCR hold KIT_START_SR
   (privileged, register bank 0, interrupts masked) and KIT_START_FPSCR. */
#define KIT_BOOT_ADDRESS 0x8C010000
#define KIT_STACK_TOP 0x8D000000
#define KIT_RETURN_ADDRESS 0x8C000000
#define KIT_START_SR 0x400000F0
#define KIT_START_FPSCR 0x00040001

/* trapa #N: arguments in r4 to r7, the result in r0, no other register or
   flag changed; execution goes on after the trapa. Addresses are SH-4
   addresses in any RAM mirror. A bad address, an unknown number or another
   fault ends the game with a message naming the call and the pc. */
/* r4 code; does not return. */
#define KIT_CALL_EXIT 0x20
/* r4 stream (KIT_STREAM_), r5 address, r6 length; r0 the bytes written. */
#define KIT_CALL_WRITE 0x21
/* r4 a NUL-terminated disc path ('/'-separated, any case); r0 its size, or
   KIT_FAILED when there is no such file. */
#define KIT_CALL_FILE_SIZE 0x22
/* r4 path, r5 destination, r6 offset in the file, r7 length; r0 the bytes
   read (fewer near the end, 0 at or past it), or KIT_FAILED. */
#define KIT_CALL_FILE_READ 0x23
/* r4 address of an RGB565 frame, rows packed, r5 x r6 pixels (at most
   KIT_MAX_FRAME_WIDTH x KIT_MAX_FRAME_HEIGHT); returns at the next 1/60 s
   tick with the frame's number, counting from 1. */
#define KIT_CALL_PRESENT 0x24
/* r0 the input word (KIT_BUTTON_, KIT_STICK_). */
#define KIT_CALL_INPUT 0x25
/* r0 milliseconds since the game started. */
#define KIT_CALL_TICKS 0x26
/* r4 address of signed 16-bit mono samples at KIT_AUDIO_RATE, r5 count; r0
   the samples taken (all of them when muted). */
#define KIT_CALL_AUDIO 0x27
/* r4 NUL-terminated save name, r5 destination, r6 capacity; r0 the bytes
   read, or KIT_FAILED when there is no such save. */
#define KIT_CALL_SAVE_READ 0x28
/* r4 save name, r5 source, r6 length; r0 0, or KIT_FAILED. A save is
   replaced whole or not at all. */
#define KIT_CALL_SAVE_WRITE 0x29

/* r0 of a call that found no such file or save, or could not write one. */
#define KIT_FAILED 0xFFFFFFFF

/* The write call's streams. */
#define KIT_STREAM_OUT 1
#define KIT_STREAM_ERROR 2

/* The input call's word: the buttons held, and the analog stick's x and y
   as signed bytes (right and down positive, 127 at full deflection). */
#define KIT_BUTTON_START (1 << 0)
#define KIT_BUTTON_A (1 << 1)
#define KIT_BUTTON_B (1 << 2)
#define KIT_BUTTON_X (1 << 3)
#define KIT_BUTTON_Y (1 << 4)
#define KIT_BUTTON_UP (1 << 5)
#define KIT_BUTTON_DOWN (1 << 6)
#define KIT_BUTTON_LEFT (1 << 7)
#define KIT_BUTTON_RIGHT (1 << 8)
#define KIT_STICK_X_SHIFT 16
#define KIT_STICK_Y_SHIFT 24

/* The largest frame the present call takes (RGB565, rows packed). */
#define KIT_MAX_FRAME_WIDTH 640
#define KIT_MAX_FRAME_HEIGHT 480
/* The audio call's samples: signed 16-bit mono at this rate. */
#define KIT_AUDIO_RATE 22050
/* The longest disc path and save name the calls take, in bytes. A save name
   holds letters, digits, '-', '_' and '.'. */
#define KIT_MAX_PATH 4608
#define KIT_MAX_SAVE_NAME 64

#endif
