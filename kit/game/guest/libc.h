/* The little of a C library that a program for the kit needs: GCC may call
   these for struct copies and clears even in freestanding code. */
#ifndef KIT_GUEST_LIBC_H
#define KIT_GUEST_LIBC_H

#include "sys.h"

void* memcpy(void* d, const void* s, size_t n);
void* memset(void* d, int c, size_t n);
void* memmove(void* d, const void* s, size_t n);
int memcmp(const void* a, const void* b, size_t n);
size_t strlen(const char* s);

#endif
