/* Tight loops, the kind a game spends its frames in: a bitwise CRC-32 (a
   short loop with a data-dependent branch per bit), an insertion sort (an
   inner loop of one load, compare and store), a small single-precision
   matrix product and a byte-by-byte string copy. Each iteration is a few
   instructions ending in a taken branch, so the time goes to how fast the
   translated code gets from one branch to the next. Builds for SH-4
   (freestanding, with tests/sh4/programs/sys.c) and for the host alike; it
   prints checksums so that every way of running it can be checked. */
#include "sys.h"

#define CRC_BYTES 4096
#define SORT_SIZE 512
#define MATRIX 8
#define STRING_SIZE 2048
#define ROUNDS 1500

static u8 buffer[CRC_BYTES];
static s32 numbers[SORT_SIZE];
static float ma[MATRIX][MATRIX], mb[MATRIX][MATRIX], mc[MATRIX][MATRIX];
static char source[STRING_SIZE], target[STRING_SIZE];

static u32 rng_state = 7;
static u32 rng(void) {
    rng_state ^= rng_state << 13;
    rng_state ^= rng_state >> 17;
    rng_state ^= rng_state << 5;
    return rng_state;
}

static u32 crc32_bitwise(const u8* data, u32 size) {
    u32 c = 0xFFFFFFFFu;
    for (u32 i = 0; i < size; ++i) {
        c ^= data[i];
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

static void insertion_sort(s32* a, int n) {
    for (int i = 1; i < n; ++i) {
        s32 v = a[i];
        int j = i - 1;
        while (j >= 0 && a[j] > v) {
            a[j + 1] = a[j];
            --j;
        }
        a[j + 1] = v;
    }
}

static float matrix_product(void) {
    for (int i = 0; i < MATRIX; ++i) {
        for (int j = 0; j < MATRIX; ++j) {
            float s = 0.0f;
            for (int k = 0; k < MATRIX; ++k) s += ma[i][k] * mb[k][j];
            mc[i][j] = s;
        }
    }
    float trace = 0.0f;
    for (int i = 0; i < MATRIX; ++i) {
        trace += mc[i][i];
        for (int j = 0; j < MATRIX; ++j) ma[i][j] = mc[i][j] * 0.125f;
    }
    return trace;
}

static u32 string_copy(char* d, const char* s) {
    u32 n = 0;
    while ((*d++ = *s++) != 0) ++n;
    return n;
}

int main(void) {
    for (int i = 0; i < MATRIX; ++i) {
        for (int j = 0; j < MATRIX; ++j) {
            mb[i][j] = (float)((i + 2 * j) % 5) * 0.25f + (i == j ? 1.0f : 0.0f);
        }
    }
    for (int i = 0; i < STRING_SIZE - 1; ++i) source[i] = (char)('a' + i % 26);
    u32 summary = 0;
    float traces = 0.0f;
    for (int round = 0; round < ROUNDS; ++round) {
        for (u32 i = 0; i < CRC_BYTES; ++i) buffer[i] = (u8)rng();
        summary = summary * 31 + crc32_bitwise(buffer, CRC_BYTES);
        for (int i = 0; i < SORT_SIZE; ++i) numbers[i] = (s32)rng();
        insertion_sort(numbers, SORT_SIZE);
        for (int i = 0; i < SORT_SIZE; i += 31) summary = summary * 31 + (u32)numbers[i];
        for (int pass = 0; pass < 64; ++pass) {
            for (int i = 0; i < MATRIX; ++i) {
                for (int j = 0; j < MATRIX; ++j) ma[i][j] = (float)((i * 7 + j * 3 + round + pass) % 11) - 5.0f;
            }
            traces += matrix_product();
        }
        for (int pass = 0; pass < 16; ++pass) {
            source[(round + pass) % (STRING_SIZE - 1)] = (char)('A' + pass);
            summary = summary * 31 + string_copy(target, source) + (u8)target[(round * 7 + pass) % STRING_SIZE];
        }
    }
    put_label_hex("summary", summary);
    put_float_bits("traces", traces);
    return 0;
}
