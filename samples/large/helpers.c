/* Small helpers that the generated functions share, in the manner of a
   game's own string and hashing routines. */
#include "large.h"

u32 lg_strlen(const char* s) {
    u32 n = 0;
    while (s[n]) ++n;
    return n;
}

char* lg_strcpy(char* d, const char* s) {
    char* p = d;
    while ((*p++ = *s++) != 0) {
    }
    return d;
}

char* lg_strcat(char* d, const char* s) {
    lg_strcpy(d + lg_strlen(d), s);
    return d;
}

int lg_strcmp(const char* a, const char* b) {
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    /* Compared as unsigned bytes, so 0x80 and above sort after ASCII even where char is signed. */
    return (int)(u8)*a - (int)(u8)*b;
}

u32 lg_utoa(char* d, u32 v) {
    /* Ten digits hold the largest value, 4294967295; the NUL goes only into d. */
    char digits[10];
    u32 n = 0;
    /* The body runs before the test, so 0 still gives "0". 305 is stored as 5, 0, 3 and reversed
       below. */
    do {
        digits[n++] = (char)('0' + v % 10);
        v /= 10;
    } while (v);
    for (u32 i = 0; i < n; ++i) d[i] = digits[n - 1 - i];
    d[n] = 0;
    return n;
}

u32 lg_hash(const char* s) {
    u32 h = 2166136261u;
    while (*s) h = (h ^ (u8)*s++) * 16777619u;
    return h;
}

u32 lg_rotl(u32 v, u32 n) {
    n &= 31;
    /* A count of 0 is set apart because v >> 32 is undefined. */
    return n ? (v << n) | (v >> (32 - n)) : v;
}

u32 lg_mix(u32 a, u32 b) {
    a ^= b + 0x9E3779B9u + (a << 6) + (a >> 2);
    return a * 0x85EBCA6Bu ^ (a >> 13);
}

static char* put_hex(char* d, u32 v) {
    for (int i = 7; i >= 0; --i) {
        d[i] = "0123456789abcdef"[v & 15];
        v >>= 4;
    }
    return d + 8;
}

/* "label number xxxxxxxx\n" */
void lg_put_line(const char* label, u32 number, u32 value) {
    /* Room for a label of up to 43 characters: the number, value, spaces and line feed take up to
       21 bytes. */
    char line[64];
    u32 n = lg_strlen(label);
    lg_strcpy(line, label);
    line[n++] = ' ';
    n += lg_utoa(line + n, number);
    line[n++] = ' ';
    n = (u32)(put_hex(line + n, value) - line);
    line[n++] = '\n';
    lg_out(line, n);
}
