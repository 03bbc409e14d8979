/* Linked as the toolchain links by default (-Ttext into RAM, which leaves
   the ELF headers in a segment of their own below RAM), writing through
   each of trapa #0x10 to #0x17, which the kernel all takes for a system
   call. With UNSUPPORTED_CALL it first asks for getpid (20), which the
   harness does not serve. */
#include "sys.h"

#define SYSCALL(trap)                                                                                       \
    static long call_##trap(long n, long a, long b, long c) {                                              \
        register long r3 __asm__("r3") = n;                                                                 \
        register long r4 __asm__("r4") = a;                                                                 \
        register long r5 __asm__("r5") = b;                                                                 \
        register long r6 __asm__("r6") = c;                                                                 \
        register long r0 __asm__("r0");                                                                     \
        __asm__ volatile("trapa #" #trap : "=z"(r0) : "r"(r3), "r"(r4), "r"(r5), "r"(r6) : "memory", "t"); \
        return r0;                                                                                          \
    }
SYSCALL(0x10)
SYSCALL(0x11)
SYSCALL(0x12)
SYSCALL(0x13)
SYSCALL(0x14)
SYSCALL(0x15)
SYSCALL(0x16)
SYSCALL(0x17)

typedef long (*call_fn)(long, long, long, long);
static const call_fn calls[] = {call_0x10, call_0x11, call_0x12, call_0x13,
                                call_0x14, call_0x15, call_0x16, call_0x17};

static const char greeting[] = "written through trapa #0x1?\n";

int main(void) {
#ifdef UNSUPPORTED_CALL
    call_0x10(20, 0, 0, 0);
#endif
    char line[sizeof greeting];
    long total = 0;
    for (unsigned i = 0; i < COUNT(calls); ++i) {
        memcpy(line, greeting, sizeof line);
        line[sizeof line - 3] = (char)('0' + i);
        total += calls[i](4, 1, (long)line, sizeof line - 1);
    }
    put_label_hex("bytes", (u32)total);
    /* Division and a table of constants keep libgcc and .rodata in use. */
    volatile u32 n = 1000003u;
    put_label_hex("quotient", n / 7u);
    return (int)(total % 7);
}
