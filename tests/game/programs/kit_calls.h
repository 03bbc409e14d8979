/* The kit's system calls for the test programs: trapa #N with arguments in
   r4 to r7 and the result in r0. The kit reads and writes memory, hence the
   "memory" clobber; it changes no other register. */
#ifndef KIT_CALLS_H
#define KIT_CALLS_H

/* Lets a C test program call the kit through SuperH trap instructions. Each wrapper passes its
   arguments to KIT_CALL4 with a call number from 0x20 to 0x29, fills unused places with 0 and,
   except for kit_exit, returns what the kit left in r0. */
typedef unsigned int u32;
typedef unsigned short u16;
typedef short s16;
typedef unsigned char u8;

/* All bits set, the same as -1 in a signed int; compare it as a u32 before using a result as a
   size. */
#define KIT_FAILED 0xFFFFFFFFu

/* A GNU statement expression whose value is r0_. The number n must be a compile-time constant,
   because it becomes the immediate of trapa. Pass plain values for a to d: a function call among
   them could overwrite a register already loaded. Pointers fit the u32 casts because addresses are
   32 bits here. */
#define KIT_CALL4(n, a, b, c, d)                                                             \
    ({                                                                                       \
        register u32 r4_ __asm__("r4") = (u32)(a);                                            \
        register u32 r5_ __asm__("r5") = (u32)(b);                                            \
        register u32 r6_ __asm__("r6") = (u32)(c);                                            \
        register u32 r7_ __asm__("r7") = (u32)(d);                                            \
        register u32 r0_ __asm__("r0");                                                       \
        __asm__ volatile("trapa %5" : "=r"(r0_) : "r"(r4_), "r"(r5_), "r"(r6_), "r"(r7_), "i"(n) \
                         : "memory");                                                        \
        r0_;                                                                                 \
    })

/* The endless loop keeps control from running on into the caller should the trap ever return. */
static inline void kit_exit(int code) { KIT_CALL4(0x20, code, 0, 0, 0); for (;;) {} }
static inline u32 kit_write(int stream, const void* p, u32 n) { return KIT_CALL4(0x21, stream, p, n, 0); }
static inline u32 kit_file_size(const char* path) { return KIT_CALL4(0x22, path, 0, 0, 0); }
/* The offset comes before the count: 6, 100 asks for up to 100 bytes starting at byte 6. */
static inline u32 kit_file_read(const char* path, void* to, u32 offset, u32 n) {
    return KIT_CALL4(0x23, path, to, offset, n);
}
static inline u32 kit_present(const u16* pixels, u32 w, u32 h) { return KIT_CALL4(0x24, pixels, w, h, 0); }
static inline u32 kit_input(void) { return KIT_CALL4(0x25, 0, 0, 0, 0); }
static inline u32 kit_ticks(void) { return KIT_CALL4(0x26, 0, 0, 0, 0); }
static inline u32 kit_audio(const s16* samples, u32 n) { return KIT_CALL4(0x27, samples, n, 0, 0); }
static inline u32 kit_save_read(const char* name, void* to, u32 capacity) {
    return KIT_CALL4(0x28, name, to, capacity, 0);
}
static inline u32 kit_save_write(const char* name, const void* from, u32 n) {
    return KIT_CALL4(0x29, name, from, n, 0);
}

#endif
