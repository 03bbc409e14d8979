/* The kit's system calls, one C function each, for programs built with
   sh4-linux-gnu-gcc. A call is `trapa #N` with its arguments in r4 to r7 and
   its result in r0; the kit changes no other register, but it reads and
   writes our memory, hence the "memory" clobber on every call. The numbers
   and values are in contract.h. */
#ifndef KIT_GUEST_SYS_H
#define KIT_GUEST_SYS_H

#include "contract.h"

typedef unsigned int u32;
typedef int s32;
typedef unsigned short u16;
typedef short s16;
typedef unsigned char u8;
typedef signed char s8;
typedef unsigned int size_t;

void sys_exit(int code) __attribute__((noreturn));
/* Writes to KIT_STREAM_OUT or KIT_STREAM_ERROR; returns the length. */
u32 sys_write(int stream, const void* bytes, u32 length);
/* Size of a file on the disc, or KIT_FAILED when there is none. */
u32 sys_file_size(const char* path);
/* Bytes read (fewer near the end), or KIT_FAILED when there is no such file. */
u32 sys_file_read(const char* path, void* destination, u32 offset, u32 length);
/* Shows a width x height RGB565 frame (at most KIT_MAX_FRAME_WIDTH x
   KIT_MAX_FRAME_HEIGHT); returns at the next 1/60 s tick with the frame's
   number, counting from 1. */
u32 sys_present(const u16* pixels, u32 width, u32 height);
/* The KIT_BUTTON_ bits held and the analog stick (KIT_STICK_X_SHIFT,
   KIT_STICK_Y_SHIFT). */
u32 sys_input(void);
/* Milliseconds since the game started. */
u32 sys_ticks(void);
/* Queues signed 16-bit mono samples at KIT_AUDIO_RATE; returns how many
   were taken. */
u32 sys_audio(const s16* samples, u32 count);
/* Bytes read, or KIT_FAILED when there is no such save. */
u32 sys_save_read(const char* name, void* destination, u32 capacity);
/* 0, or KIT_FAILED; the save is replaced whole or not at all. */
u32 sys_save_write(const char* name, const void* source, u32 length);

#endif
