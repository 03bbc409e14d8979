/* Drives the routines of asm_integer.S over tables of operands and prints
   every result, so that qemu-sh4 and the recompiled program can be compared
   line by line. */
#include "sys.h"

void t_xtrct_cmpstr(u32 a, u32 b, u32* out);
void t_swap(u32 a, u32 b, u32* out);
void t_rotate(u32 a, u32 b, u32* out);
void t_shift_dynamic(u32 a, u32 b, u32* out);
void t_tas(u32 a, u32 b, u32* out);
void t_gbr(u32 a, u32 b, u32* out);
void t_macl(const u32* a, const u32* b, u32* out);
void t_macw(const u32* a, const u32* b, u32* out);
void t_divu(u32 a, u32 b, u32* out);
void t_divs(u32 a, u32 b, u32* out);
void t_carry(u32 a, u32 b, u32* out);
void t_compare(u32 a, u32 b, u32* out);
void t_multiply(u32 a, u32 b, u32* out);
void t_extend(u32 a, u32 b, u32* out);
void t_cache(u32 a, u32 b, u32* out);
u32 t_braf(u32 a);
void t_bsrf(u32 a, u32 b, u32* out);
void t_slots(u32 a, u32 b, u32* out);

/* Shared shape of the routines that run_pairs can drive. t_divu and t_divs have it too, but they
   go through run_divisions, whose divisor table holds no zero. */
typedef void (*pair_fn)(u32, u32, u32*);

/* run_pairs uses each ordered pair of these 18 values, so one routine prints 324 lines. 0x1F,
   0x20, 0x21 and the negatives 0xFFFFFFE1 (-31) and 0xFFFFFFE0 (-32) put shift counts on both
   sides of 32. 0x41424344 and 0x00420000 share the byte 0x42 in the same position, which gives
   cmp/str a match on a single byte. */
static const u32 operands[] = {
    0x00000000u, 0x00000001u, 0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, 0x12345678u,
    0xFEDCBA98u, 0x0000FFFFu, 0xFFFF0000u, 0x00000020u, 0xFFFFFFE0u, 0x0000001Fu,
    0xFFFFFFE1u, 0x00000021u, 0x41424344u, 0x00420000u, 0xFFFFFFFDu, 0x00000080u,
};

/* Result area shared by the whole program. A routine may fill at most 32 words, and the alignment
   places the array at the start of a 32-byte SH-4 cache line. */
static u32 out[32] __attribute__((aligned(32)));

static void run_pairs(const char* name, pair_fn fn, unsigned results) {
    for (unsigned i = 0; i < COUNT(operands); ++i) {
        for (unsigned j = 0; j < COUNT(operands); j += 1) {
            /* Clearing first makes a word that the routine leaves unwritten print as 0 instead of
               showing the previous pair's result. */
            memset(out, 0, sizeof out);
            fn(operands[i], operands[j], out);
            put_str(name);
            put_char(' ');
            put_hex(operands[i]);
            put_char(' ');
            put_hex(operands[j]);
            for (unsigned k = 0; k < results; ++k) {
                put_char(' ');
                put_hex(out[k]);
            }
            put_char('\n');
        }
    }
}

/* Nothing clears out here, so both routines must write all three printed words for a line to show
   their own results. The operand tables are reused as signed and unsigned: 0xFFFFFF9C by
   0xFFFFFFF9 is -100 by -7 for divs, but 4294967196 by 4294967289 for divu. */
static void run_divisions(void) {
    static const u32 dividends[] = {0, 1, 7, 100, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 123456789u, 0xFFFFFF9Cu};
    /* Zero must stay out of this table. 0xFFFFFFFF meets the dividend 0x80000000, the one signed
       pair whose quotient, 2147483648, does not fit in 32 bits. */
    static const u32 divisors[] = {1, 2, 3, 7, 10, 0x10000u, 0xFFFFFFFFu, 0xFFFFFFF9u, 12345u};
    for (unsigned i = 0; i < COUNT(dividends); ++i) {
        for (unsigned j = 0; j < COUNT(divisors); ++j) {
            t_divu(dividends[i], divisors[j], out);
            put_str("divu ");
            put_hex(dividends[i]);
            put_char('/');
            put_hex(divisors[j]);
            put_char(' ');
            put_hex(out[0]);
            put_char(' ');
            put_hex(out[1]);
            put_char(' ');
            put_hex(out[2]);
            /* Reuses the same three words, so the divu results have to be printed before this
               call. */
            t_divs(dividends[i], divisors[j], out);
            put_str(" divs ");
            put_hex(out[0]);
            put_char(' ');
            put_hex(out[1]);
            put_char(' ');
            put_hex(out[2]);
            put_char('\n');
        }
    }
}

/* With S clear the accumulations wrap through all 64 bits. With S set,
   mac.l sums stay inside 48 bits: qemu-sh4 does not saturate as the SH-4
   does, and its mac.w under S differs from the SH-4 for every value, so
   saturation and mac.w under S are checked by the runtime's unit tests. */
static const u32 wide_a[] = {3, 0xFFFFFFFEu, 0x7FFFFFFFu, 0x12345u, 0x80000000u, 5, 0xFFFF0000u, 1000};
static const u32 wide_b[] = {7, 9, 0x7FFFFFFFu, 0xFFFFFFF0u, 0x7FFFFFFFu, 0xFFFFFFFFu, 0x10000u, 1000};
static const u32 half_a[] = {3, 0xFFFE, 0x7FFF, 0x8000, 100, 0x8000, 0x7FFF, 2};
static const u32 half_b[] = {7, 9, 0x7FFF, 0x8000, 0xFF00, 0x7FFF, 0x7FFF, 3};
/* Copies of the wide tables with the large factors replaced. Entry 2 now gives 0x12345678 * 0x1000
   = 0x12345678000, which needs 41 bits, where the wide pair gives almost 2^62. */
static const u32 narrow_a[] = {3, 0xFFFFFFFEu, 0x12345678u, 0x12345u, 0xFFFFFFFFu, 5, 0xFFF00000u, 1000};
static const u32 narrow_b[] = {7, 9, 0x1000u, 0xFFFFFFF0u, 0x7FFFFFFFu, 0xFFFFFFFFu, 0x10000u, 1000};

/* The S setting is passed in separately because out[0], which carried it into the routine, is
   printed here as a result. */
static void print_mac(const char* name, u32 s) {
    put_str(name);
    put_udec(s);
    put_char(' ');
    put_hex(out[0]);
    put_char(' ');
    put_hex(out[1]);
    put_char('\n');
}

static void run_mac(void) {
    for (u32 s = 0; s < 2; ++s) {
        const u32* la = s ? narrow_a : wide_a;
        const u32* lb = s ? narrow_b : wide_b;
        const u32* wa = half_a;
        const u32* wb = half_b;
        /* Runs twice, with start 0 and 4, so each call gets one half of the eight-entry tables. A
           routine may read no more than four entries from each pointer, or the second call would
           run past the end. */
        for (unsigned start = 0; start < 5; start += 4) {
            out[0] = s;
            t_macl(la + start, lb + start, out);
            print_mac("mac.l s=", s);
            if (s) continue;
            /* The mac.l call used out[0] as a result word, so S has to be stored again. */
            out[0] = s;
            t_macw(wa + start, wb + start, out);
            print_mac("mac.w s=", s);
        }
    }
}

int main(void) {
    run_pairs("xtrct/cmpstr", t_xtrct_cmpstr, 2);
    run_pairs("swap", t_swap, 2);
    run_pairs("rotate", t_rotate, 18);
    run_pairs("shad/shld", t_shift_dynamic, 2);
    run_pairs("tas", t_tas, 2);
    run_pairs("gbr", t_gbr, 6);
    run_pairs("carry", t_carry, 10);
    run_pairs("compare", t_compare, 1);
    run_pairs("multiply", t_multiply, 9);
    run_pairs("extend", t_extend, 10);
    run_pairs("cache", t_cache, 9);
    run_divisions();
    run_mac();
    for (u32 i = 0; i < 4; ++i) {
        put_str("braf ");
        put_udec(t_braf(i));
        put_char('\n');
    }
    for (u32 i = 0; i < 3; ++i) {
        t_bsrf(i, 0, out);
        put_str("bsrf ");
        put_udec(out[0]);
        put_char(' ');
        put_hex(out[1]);
        put_char('\n');
    }
    t_slots(0, 0, out);
    put_str("slots");
    for (unsigned k = 0; k < 6; ++k) {
        put_char(' ');
        put_dec((s32)out[k]);
    }
    put_char('\n');
    return 3;
}
