/* Integer work as compilers emit it: CRC-32, sorting, 64-bit arithmetic,
   division and remainder through libgcc, switch tables, function pointers,
   recursion, bit fields, variadic calls and narrow types. */
#include <stdarg.h>

#include "sys.h"

static u32 crc_table[256];

/* Must run before crc32. Each entry is its index pushed through eight steps of the bit-reversed
   polynomial: 128 shifts down to 1 in seven steps, and the eighth makes the entry 0xEDB88320. */
static void crc_init(void) {
    for (u32 i = 0; i < 256; ++i) {
        u32 c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        crc_table[i] = c;
    }
}

/* Table-driven, one byte per step. The register starts inverted and is inverted again at the end,
   so an empty input gives 0. */
static u32 crc32(const u8* data, u32 size) {
    u32 c = 0xFFFFFFFFu;
    for (u32 i = 0; i < size; ++i) c = crc_table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

static u32 rng_state = 12345;
/* Linear congruential generator that wraps modulo 2^32. The fixed starting state makes each run
   produce the same data, so adding or moving a call changes every value drawn after it. Bit 0
   simply alternates. */
static u32 rng(void) {
    rng_state = rng_state * 1103515245u + 12345u;
    return rng_state;
}

/* Recurses only into the smaller part and loops on the larger, which keeps the recursion depth
   logarithmic even for bad pivots. Both bounds are inclusive, so an empty or one-element range
   returns at once. */
static void quicksort(s32* a, int lo, int hi) {
    while (lo < hi) {
        /* The pivot is kept by value because the swaps below can move its element. */
        s32 pivot = a[(lo + hi) / 2];
        int i = lo, j = hi;
        while (i <= j) {
            while (a[i] < pivot) ++i;
            while (a[j] > pivot) --j;
            if (i <= j) {
                s32 t = a[i];
                a[i] = a[j];
                a[j] = t;
                ++i;
                --j;
            }
        }
        if (j - lo < hi - i) {
            quicksort(a, lo, j);
            lo = i;
        } else {
            quicksort(a, i, hi);
            hi = j;
        }
    }
}

static void insertion_sort_u16(u16* a, int n) {
    for (int i = 1; i < n; ++i) {
        u16 v = a[i];
        int j = i - 1;
        /* j has to be signed and tested first: it reaches -1 when v belongs at the front. */
        while (j >= 0 && a[j] > v) {
            a[j + 1] = a[j];
            --j;
        }
        a[j + 1] = v;
    }
}

static const char* classify(int v) {
    switch (v) {
    case 0: return "zero";
    case 1: return "one";
    case 2: return "two";
    case 3: return "three";
    case 5: return "five";
    case 8: return "eight";
    case 13: return "thirteen";
    case 21: return "twenty-one";
    case 34: return "thirty-four";
    default: return "other";
    }
}

static int fib(int n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }

/* Nested recursion, so the inner call must finish before the outer one can start. ackermann(2, 9)
   is 21. */
static u32 ackermann(u32 m, u32 n) {
    if (m == 0) return n + 1;
    if (n == 0) return ackermann(m - 1, 1);
    return ackermann(m - 1, ackermann(m, n - 1));
}

static s32 op_add(s32 a, s32 b) { return a + b; }
static s32 op_sub(s32 a, s32 b) { return a - b; }
static s32 op_mul(s32 a, s32 b) { return a * b; }
/* Division by zero is defined here as 0. The overflowing case 0x80000000 / -1 is not handled, so
   the caller must leave it out. */
static s32 op_div(s32 a, s32 b) { return b ? a / b : 0; }
static s32 op_mod(s32 a, s32 b) { return b ? a % b : 0; }
static s32 (*const ops[])(s32, s32) = {op_add, op_sub, op_mul, op_div, op_mod};

/* The widths add up to 32 bits. A store keeps only the low bits of the value, and c is spelled
   signed so that it reads back as -16 to 15. */
struct Flags {
    unsigned a : 3;
    unsigned b : 7;
    signed c : 5;
    unsigned d : 17;
};

static u32 sum_varargs(int count, ...) {
    va_list ap;
    va_start(ap, count);
    u32 total = 0;
    /* Reads each argument as a u32, so callers must pass 32-bit values. Multiplying by 31 makes
       the order count: 1 then 2 gives 33, 2 then 1 gives 63. */
    for (int i = 0; i < count; ++i) total = total * 31 + va_arg(ap, u32);
    va_end(ap);
    return total;
}

static int popcount(u32 v) {
    int n = 0;
    while (v) {
        /* Clears the lowest set bit, so the loop runs once per set bit: 12 becomes 8, then 0, and
           the count is 2. */
        v &= v - 1;
        ++n;
    }
    return n;
}

static int leading_zeros(u32 v) {
    int n = 0;
    /* Without this test a zero would never bring a bit to the top and the loop would not end. */
    if (!v) return 32;
    while (!(v & 0x80000000u)) {
        v <<= 1;
        ++n;
    }
    return n;
}

static void print_kv(const char* k, s32 v) {
    put_str(k);
    put_char('=');
    put_dec(v);
    put_char('\n');
}

static u8 buffer[1024];
static s32 numbers[200];
static u16 shorts[64];

int main(void) {
    crc_init();
    for (u32 i = 0; i < sizeof buffer; ++i) buffer[i] = (u8)(rng() >> 16);
    put_label_hex("crc", crc32(buffer, sizeof buffer));
    /* The length 43 leaves out the terminating zero. The well-known CRC-32 of this sentence is
       414fa339. */
    put_label_hex("crc_text", crc32((const u8*)"The quick brown fox jumps over the lazy dog", 43));

    /* The signed shift keeps the sign, so the numbers are a mix of negative and positive 24-bit
       values. */
    for (int i = 0; i < 200; ++i) numbers[i] = (s32)rng() >> 8;
    quicksort(numbers, 0, 199);
    u32 check = 0;
    int sorted = 1;
    for (int i = 0; i < 200; ++i) {
        check = check * 33 + (u32)numbers[i];
        if (i && numbers[i - 1] > numbers[i]) sorted = 0;
    }
    print_kv("sorted", sorted);
    put_label_hex("sort_check", check);
    put_label_hex("min", (u32)numbers[0]);
    put_label_hex("max", (u32)numbers[199]);
    for (int i = 0; i < 64; ++i) shorts[i] = (u16)rng();
    insertion_sort_u16(shorts, 64);
    put_label_hex("shorts", (u32)shorts[0] << 16 | shorts[63]);

    static const s32 xs[] = {0, 1, -1, 7, -7, 100, -100, 0x7FFFFFFF, (s32)0x80000000, 12345, -99999, 3};
    for (unsigned i = 0; i < COUNT(xs); ++i) {
        for (unsigned j = 0; j < COUNT(xs); ++j) {
            s32 a = xs[i], b = xs[j];
            /* The quotient 2147483648 does not fit in an s32, so this pair is skipped and 143
               lines are printed instead of 144. */
            if (b == -1 && a == (s32)0x80000000) continue;
            put_hex((u32)a);
            put_char(' ');
            put_hex((u32)b);
            for (int k = 0; k < 5; ++k) {
                put_char(' ');
                put_hex((u32)ops[k](a, b));
            }
            put_char(' ');
            put_hex(b ? (u32)a / (u32)b : 0);
            put_char(' ');
            put_hex(b ? (u32)a % (u32)b : 0);
            put_char(' ');
            /* Bit 0 is the signed comparison, bit 1 the unsigned one, bit 2 equality. For a = 1
               and b = -1 only the unsigned test holds, which prints 2. */
            put_hex((u32)(a < b) | (u32)((u32)a < (u32)b) << 1 | (u32)(a == b) << 2);
            put_char(' ');
            /* Masking keeps the count in 0 to 31, as C leaves larger or negative shifts undefined;
               b = -1 shifts by 31. */
            put_hex((u32)(a >> (b & 31)));
            put_char(' ');
            put_hex((u32)a >> (b & 31));
            put_char(' ');
            put_hex((u32)a << (b & 31));
            put_char('\n');
        }
    }

    u64 big = 0x0123456789ABCDEFull;
    s64 sbig = -0x0123456789ABCDEFll;
    for (int i = 0; i < 6; ++i) {
        u64 m = big * (u64)(i + 3) + (u64)i;
        put_hex64(m);
        put_char(' ');
        put_hex64(m / 1000003u);
        put_char(' ');
        put_hex64(m % 1000003u);
        put_char(' ');
        put_hex64((u64)(sbig / (i + 2)));
        put_char(' ');
        /* Signed division truncates toward zero, so a non-zero remainder takes the sign of sbig. */
        put_hex64((u64)(sbig % (i + 2)));
        put_char(' ');
        put_hex64(m >> (i * 7));
        put_char(' ');
        put_hex64((u64)(sbig >> (i * 9)));
        put_char('\n');
        big ^= m << 3;
        sbig += (s64)m;
    }

    /* Steps of 3 reach the named cases 0, 3 and 21; the other values fall to the default. */
    for (int v = 0; v < 40; v += 3) {
        put_str(classify(v));
        put_char(' ');
    }
    put_char('\n');
    print_kv("fib", fib(20));
    print_kv("ack", (s32)ackermann(2, 9));

    struct Flags f = {0};
    for (u32 i = 0; i < 10; ++i) {
        f.a += i;
        f.b ^= i * 13;
        /* Wraps within five signed bits: c is -15 after i = 5, and subtracting 6 gives -21, which
           is stored as 11. */
        f.c -= (int)i;
        f.d += i * 9999;
        put_hex(f.a);
        put_char(' ');
        put_hex(f.b);
        put_char(' ');
        put_dec(f.c);
        put_char(' ');
        put_hex(f.d);
        put_char('\n');
    }
    put_label_hex("varargs", sum_varargs(6, 1u, 2u, 0xFFFFFFFFu, 77u, 0x80000000u, 5u));

    u32 bits = 0;
    for (u32 v = 1; v; v = v * 3 + 1) {
        bits += (u32)popcount(v) * 100 + (u32)leading_zeros(v);
        /* Stops before v * 3 + 1 can exceed 32 bits. The value that passes the limit has already
           been counted. */
        if (v > 0x10000000u) break;
    }
    put_label_hex("bits", bits);

    s8 narrow = 100;
    s16 medium = 30000;
    u8 unarrow = 200;
    for (int i = 0; i < 5; ++i) {
        /* Each cast drops the high bits. The first round turns 150 into -106 and 35000 into
           -30536, while unarrow wraps in the second, from 260 to 4. */
        narrow = (s8)(narrow + 50);
        medium = (s16)(medium + 5000);
        unarrow = (u8)(unarrow + 30);
        put_dec(narrow);
        put_char(' ');
        put_dec(medium);
        put_char(' ');
        put_dec(unarrow);
        put_char('\n');
    }
    return 42;
}
