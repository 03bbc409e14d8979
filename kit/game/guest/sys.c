/*
 * Wraps each trapa of contract.h in a C function: the arguments are pinned to r4 to r7, the kit
 * runs the call, and what it leaves in r0 is returned unchanged, KIT_FAILED included.
 */
#include "sys.h"

/* r4..r7 are bound to the arguments so that the trap sees them where the
   kit reads them; r0 is the result ("z" is r0 in GCC's SH constraints). */
#define ARG(n, value) register u32 r##n __asm__("r" #n) = (u32)(value)
/* The instruction's text with the number expanded first: TRAPA(KIT_CALL_WRITE)
   is "trapa #0x21". */
#define TEXT(x) #x
#define TRAPA(number) "trapa #" TEXT(number)
/* Declares r0 and returns it, so this has to be a function's last statement, after its ARG lines.
   Every bound register must be listed as an operand, or the compiler may drop its assignment as
   unused. */
#define TRAP(number, ...)                                                        \
    register u32 r0 __asm__("r0");                                               \
    __asm__ volatile(TRAPA(number) : "=z"(r0) : __VA_ARGS__ : "memory");         \
    return r0

void sys_exit(int code) {
    ARG(4, code);
    __asm__ volatile(TRAPA(KIT_CALL_EXIT) : : "r"(r4) : "memory");
    /* The empty loop keeps the promise of noreturn, since the compiler cannot know that the trap
       does not come back. */
    for (;;) {
    }
}

u32 sys_write(int stream, const void* bytes, u32 length) {
    ARG(4, stream);
    ARG(5, bytes);
    ARG(6, length);
    TRAP(KIT_CALL_WRITE, "r"(r4), "r"(r5), "r"(r6));
}

u32 sys_file_size(const char* path) {
    ARG(4, path);
    TRAP(KIT_CALL_FILE_SIZE, "r"(r4));
}

/* Reading 50 bytes at offset 100 of a 120-byte file returns 20. */
u32 sys_file_read(const char* path, void* destination, u32 offset, u32 length) {
    ARG(4, path);
    ARG(5, destination);
    ARG(6, offset);
    ARG(7, length);
    TRAP(KIT_CALL_FILE_READ, "r"(r4), "r"(r5), "r"(r6), "r"(r7));
}

u32 sys_present(const u16* pixels, u32 width, u32 height) {
    ARG(4, pixels);
    ARG(5, width);
    ARG(6, height);
    TRAP(KIT_CALL_PRESENT, "r"(r4), "r"(r5), "r"(r6));
}

/* A result of 0x81000002 means A is held and the stick's y is -127, its top byte read as signed. */
u32 sys_input(void) {
    register u32 r0 __asm__("r0");
    __asm__ volatile(TRAPA(KIT_CALL_INPUT) : "=z"(r0) : : "memory");
    return r0;
}

u32 sys_ticks(void) {
    register u32 r0 __asm__("r0");
    __asm__ volatile(TRAPA(KIT_CALL_TICKS) : "=z"(r0) : : "memory");
    return r0;
}

u32 sys_audio(const s16* samples, u32 count) {
    ARG(4, samples);
    ARG(5, count);
    TRAP(KIT_CALL_AUDIO, "r"(r4), "r"(r5));
}

u32 sys_save_read(const char* name, void* destination, u32 capacity) {
    ARG(4, name);
    ARG(5, destination);
    ARG(6, capacity);
    TRAP(KIT_CALL_SAVE_READ, "r"(r4), "r"(r5), "r"(r6));
}

u32 sys_save_write(const char* name, const void* source, u32 length) {
    ARG(4, name);
    ARG(5, source);
    ARG(6, length);
    TRAP(KIT_CALL_SAVE_WRITE, "r"(r4), "r"(r5), "r"(r6));
}
