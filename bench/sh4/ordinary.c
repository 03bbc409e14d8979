/* Ordinary code of the kind a game runs between frames, written plainly and
   left to the compiler: a bitwise CRC-32 over 64 KiB filled from an inlined
   linear congruential generator, an insertion sort of 3000 words and four
   products of 32 x 32 single-precision matrices, all repeated. The loops are
   longer than loops.c's and call nothing, so the time goes to straight-line
   code inside one page and to its taken branches. Builds for SH-4
   (freestanding, with tests/sh4/programs/sys.c) and for the host alike; it
   prints checksums so that every way of running it can be checked. */
#include "sys.h"

#define CRC_BYTES 65536
#define SORT_SIZE 3000
#define MATRIX 32
#define PRODUCTS 4
#define ROUNDS 60

static u8 buffer[CRC_BYTES];
static s32 words[SORT_SIZE];
static float ma[MATRIX][MATRIX], mb[MATRIX][MATRIX], mc[MATRIX][MATRIX];

int main(void) {
    u32 seed = 12345;
    u32 summary = 0;
    float traces = 0.0f;
    for (int i = 0; i < MATRIX; ++i) {
        for (int j = 0; j < MATRIX; ++j) mb[i][j] = (float)((i * 3 + j) % 7) * 0.125f - (i == j ? 0.5f : 0.0f);
    }
    for (int round = 0; round < ROUNDS; ++round) {
        for (u32 i = 0; i < CRC_BYTES; ++i) {
            seed = seed * 1103515245u + 12345u;
            buffer[i] = (u8)(seed >> 16);
        }
        u32 c = 0xFFFFFFFFu;
        for (u32 i = 0; i < CRC_BYTES; ++i) {
            c ^= buffer[i];
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        summary = summary * 31 + (c ^ 0xFFFFFFFFu);

        for (int i = 0; i < SORT_SIZE; ++i) {
            seed = seed * 1103515245u + 12345u;
            words[i] = (s32)seed;
        }
        for (int i = 1; i < SORT_SIZE; ++i) {
            s32 v = words[i];
            int j = i - 1;
            while (j >= 0 && words[j] > v) {
                words[j + 1] = words[j];
                --j;
            }
            words[j + 1] = v;
        }
        for (int i = 0; i < SORT_SIZE; i += 97) summary = summary * 31 + (u32)words[i];

        for (int i = 0; i < MATRIX; ++i) {
            for (int j = 0; j < MATRIX; ++j) ma[i][j] = (float)((i * 5 + j * 3 + round) % 9) * 0.25f - 1.0f;
        }
        for (int product = 0; product < PRODUCTS; ++product) {
            for (int i = 0; i < MATRIX; ++i) {
                for (int j = 0; j < MATRIX; ++j) {
                    float s = 0.0f;
                    for (int k = 0; k < MATRIX; ++k) s += ma[i][k] * mb[k][j];
                    mc[i][j] = s;
                }
            }
            for (int i = 0; i < MATRIX; ++i) {
                traces += mc[i][i];
                for (int j = 0; j < MATRIX; ++j) ma[i][j] = mc[i][j] * 0.0625f;
            }
        }
    }
    put_label_hex("summary", summary);
    put_float_bits("traces", traces);
    return 0;
}
