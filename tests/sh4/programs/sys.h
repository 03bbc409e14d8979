/* Minimal freestanding support for the SH-4 test programs: the two Linux
   system calls they use (write, exit) and a few printing helpers. Output is
   what the differential tests compare, so every helper prints in a fixed,
   locale-free format. */
#ifndef SH4_TEST_SYS_H
#define SH4_TEST_SYS_H

typedef unsigned int u32;
typedef int s32;
typedef unsigned short u16;
typedef unsigned char u8;
typedef signed char s8;
typedef short s16;
typedef unsigned long long u64;
typedef long long s64;
#ifdef __sh__
typedef unsigned int size_t;
#else
#include <stddef.h>
#endif

/* The number of elements of an array. */
#define COUNT(a) (sizeof(a) / sizeof((a)[0]))

long sys_write(int fd, const void* buf, unsigned len);
void sys_exit(int code) __attribute__((noreturn));

void put_str(const char* s);
void put_char(char c);
void put_hex(u32 v);          /* eight digits, lower case */
void put_dec(s32 v);
void put_udec(u32 v);
void put_hex64(u64 v);
void put_words(const char* label, const u32* words, unsigned count); /* "label xxxxxxxx ...\n" */
void put_label_hex(const char* label, u32 v);   /* "label=xxxxxxxx\n" */
void put_double_bits(const char* label, double d);
void put_float_bits(const char* label, float f);
void put_fixed(double d);     /* d with six decimals, computed in the FPU */

void* memcpy(void* d, const void* s, size_t n);
void* memmove(void* d, const void* s, size_t n);
void* memset(void* d, int c, size_t n);
int memcmp(const void* a, const void* b, size_t n);
size_t strlen(const char* s);

#endif
