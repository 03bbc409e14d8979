/* The kit's system calls, one C function each. A call is `trapa #N` with
   its arguments in r4 to r7 and its result in r0; the kit changes no other
   register, but it reads and writes our memory, hence the "memory"
   clobber on every call. */
#ifndef MOTHMERE_SYS_H
#define MOTHMERE_SYS_H

typedef unsigned int u32;
typedef int s32;
typedef unsigned short u16;
typedef short s16;
typedef unsigned char u8;
typedef signed char s8;
typedef unsigned int size_t;

#define SYS_FAILED 0xFFFFFFFFu

/* Buttons of sys_input(); the analog stick's x and y are signed bytes in
   bits 16-23 and 24-31. */
enum {
    BTN_START = 1u << 0,
    BTN_A = 1u << 1,
    BTN_B = 1u << 2,
    BTN_X = 1u << 3,
    BTN_Y = 1u << 4,
    BTN_UP = 1u << 5,
    BTN_DOWN = 1u << 6,
    BTN_LEFT = 1u << 7,
    BTN_RIGHT = 1u << 8,
};

void sys_exit(int code) __attribute__((noreturn));
u32 sys_write(int stream, const void* bytes, u32 length);
/* Size of a file on the disc, or SYS_FAILED when there is none. */
u32 sys_file_size(const char* path);
/* Bytes read (fewer near the end), or SYS_FAILED when there is no such file. */
u32 sys_file_read(const char* path, void* destination, u32 offset, u32 length);
/* Shows a width x height RGB565 frame; returns at the next 1/60 s tick with
   the frame's number, counting from 1. */
u32 sys_present(const u16* pixels, u32 width, u32 height);
u32 sys_input(void);
u32 sys_ticks(void);
/* Queues signed 16-bit mono samples at 22050 Hz; returns how many were taken. */
u32 sys_audio(const s16* samples, u32 count);
/* Bytes read, or SYS_FAILED when there is no such save. */
u32 sys_save_read(const char* name, void* destination, u32 capacity);
/* 0, or SYS_FAILED; the save is replaced whole or not at all. */
u32 sys_save_write(const char* name, const void* source, u32 length);

#endif
