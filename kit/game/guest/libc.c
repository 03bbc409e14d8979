/*
 * Plain loops over memory that need nothing beyond the types in sys.h.
 */
#include "libc.h"

void* memcpy(void* d, const void* s, size_t n) {
    u8* dp = d;
    const u8* sp = s;
    /* ORing both addresses and the length tests all three for multiples of 4 at once; a length of
       13 goes byte by byte. */
    if ((((u32)dp | (u32)sp | n) & 3) == 0) {
        u32* dw = d;
        const u32* sw = s;
        for (n >>= 2; n; --n) *dw++ = *sw++;
        return d;
    }
    while (n--) *dp++ = *sp++;
    return d;
}

void* memset(void* d, int c, size_t n) {
    u8* dp = d;
    while (n--) *dp++ = (u8)c;
    return d;
}

void* memmove(void* d, const void* s, size_t n) {
    u8* dp = d;
    const u8* sp = s;
    /* The copy direction keeps overlapping source bytes from being overwritten before they are
       read. */
    if (dp < sp) {
        while (n--) *dp++ = *sp++;
    } else {
        while (n--) dp[n] = sp[n];
    }
    return d;
}

int memcmp(const void* a, const void* b, size_t n) {
    const u8* x = a;
    const u8* y = b;
    for (size_t i = 0; i < n; ++i) {
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    }
    return 0;
}

size_t strlen(const char* s) {
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}
