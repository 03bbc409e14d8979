/*
 * Supplies the output, exit and memory routines that the test programs call. Each printing helper
 * builds its characters in a small local buffer, or uses the caller's string, and hands them to
 * sys_write on descriptor 1. Nothing is buffered between calls, so output appears in call order
 * and one printed line may take several writes. SH builds trap straight into the kernel and bring
 * their own memory functions; host builds use the C library for both.
 */
#include "sys.h"

#ifdef __sh__
/* Linux on SH takes the call number in r3 (4 is write), arguments from r4 on, and returns in r0,
   which the "z" constraint names. The "memory" clobber makes the compiler store the buffer's
   contents before the trap. */
long sys_write(int fd, const void* buf, unsigned len) {
  register long r3 __asm__("r3") = 4;
  register long r4 __asm__("r4") = fd;
  register long r5 __asm__("r5") = (long)buf;
  register long r6 __asm__("r6") = (long)len;
  register long r0 __asm__("r0");
  __asm__ volatile("trapa #0x17" : "=z"(r0) : "r"(r3), "r"(r4), "r"(r5), "r"(r6) : "memory", "t");
  return r0;
}

void sys_exit(int code) {
  register long r3 __asm__("r3") = 1;
  register long r4 __asm__("r4") = code;
  __asm__ volatile("trapa #0x17" : : "r"(r3), "r"(r4) : "memory");
  /* Keeps the noreturn promise even if the trap were to come back. */
  for (;;) {
  }
}
#else
/* Built for the host (the benchmark's native run): the same calls through
   the C library. */
long write(int fd, const void* buf, unsigned long len);
void _exit(int code) __attribute__((noreturn));
long sys_write(int fd, const void* buf, unsigned len) { return write(fd, buf, len); }
void sys_exit(int code) { _exit(code); }
#endif

size_t strlen(const char* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

void put_str(const char* s) { sys_write(1, s, strlen(s)); }
void put_char(char c) { sys_write(1, &c, 1); }

void put_hex(u32 v) {
  char buf[8];
  for (int i = 7; i >= 0; --i) {
    buf[i] = "0123456789abcdef"[v & 15];
    v >>= 4;
  }
  sys_write(1, buf, 8);
}

void put_words(const char* label, const u32* words, unsigned count) {
  put_str(label);
  for (unsigned k = 0; k < count; ++k) {
    put_char(' ');
    put_hex(words[k]);
  }
  put_char('\n');
}

void put_hex64(u64 v) {
  put_hex((u32)(v >> 32));
  put_hex((u32)v);
}

/* Digits are written backwards from the end of the buffer; a u32 needs at most 10 of the 12
   places. The do loop runs once for 0, so that prints "0". */
void put_udec(u32 v) {
  char buf[12];
  int i = 12;
  do {
    buf[--i] = (char)('0' + v % 10);
    v /= 10;
  } while (v);
  sys_write(1, buf + i, 12 - i);
}

void put_dec(s32 v) {
  if (v < 0) {
    put_char('-');
    /* Negating as unsigned avoids overflow for 0x80000000, which prints as -2147483648. */
    put_udec(0u - (u32)v);
  } else {
    put_udec((u32)v);
  }
}

void put_label_hex(const char* label, u32 v) {
  put_str(label);
  put_char('=');
  put_hex(v);
  put_char('\n');
}

void put_double_bits(const char* label, double d) {
  union { double d; u64 u; } x;
  x.d = d;
  put_str(label);
  put_char('=');
  put_hex64(x.u);
  put_char('\n');
}

void put_float_bits(const char* label, float f) {
  union { float f; u32 u; } x;
  x.f = f;
  put_label_hex(label, x.u);
}

/* The whole part goes through a u32, so the magnitude of d must be below 2^32. */
void put_fixed(double d) {
  if (d < 0) {
    put_char('-');
    d = -d;
  }
  u32 whole = (u32)d;
  u32 frac = (u32)((d - (double)whole) * 1000000.0 + 0.5);
  /* Rounding can carry into the whole part: 0.9999996 gives a fraction of 1000000, which becomes
     1.000000. */
  if (frac >= 1000000) {
    ++whole;
    frac -= 1000000;
  }
  put_udec(whole);
  put_char('.');
  char buf[6];
  for (int i = 5; i >= 0; --i) {
    buf[i] = (char)('0' + frac % 10);
    frac /= 10;
  }
  sys_write(1, buf, 6);
}

#ifdef __sh__
void* memcpy(void* d, const void* s, size_t n) {
  u8* dp = d;
  const u8* sp = s;
  while (n--) *dp++ = *sp++;
  return d;
}

void* memmove(void* d, const void* s, size_t n) {
  u8* dp = d;
  const u8* sp = s;
  if (dp < sp) {
    while (n--) *dp++ = *sp++;
  } else {
    while (n--) dp[n] = sp[n];
  }
  return d;
}

void* memset(void* d, int c, size_t n) {
  u8* dp = d;
  while (n--) *dp++ = (u8)c;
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
#endif
