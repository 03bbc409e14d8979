/* A compute-heavy SH-4 program for timing the translation: CRC-32 over a
   buffer, sorting, a double-precision matrix product and single-precision
   vector work, repeated; it prints checksums so that every way of running it
   can be checked against the others. Builds for SH-4 (freestanding, with
   tests/sh4/programs/sys.c) and for the host alike. */
#include "sys.h"

#define BUFFER_SIZE 16384
#define SORT_SIZE 4096
#define MATRIX 24
#define ROUNDS 200

static u32 crc_table[256];
static u8 buffer[BUFFER_SIZE];
static s32 numbers[SORT_SIZE];
static double ma[MATRIX][MATRIX], mb[MATRIX][MATRIX], mc[MATRIX][MATRIX];
static float positions[512][4], velocities[512][4];

static u32 rng_state = 1;
/* Xorshift generator. The state must not be zero, since zero maps to itself; from the initial 1
   the first result is 270369. */
static u32 rng(void) {
    rng_state ^= rng_state << 13;
    rng_state ^= rng_state >> 17;
    rng_state ^= rng_state << 5;
    return rng_state;
}

/* Table-driven CRC-32, one lookup per byte; main() must have filled crc_table first. */
static u32 crc32(const u8* data, u32 size) {
    u32 c = 0xFFFFFFFFu;
    for (u32 i = 0; i < size; ++i) c = crc_table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

/* Quicksort with both bounds inclusive, finished by an insertion sort on short ranges. */
static void sort(s32* a, int lo, int hi) {
    while (hi - lo > 16) {
        s32 pivot = a[lo + (hi - lo) / 2];
        int i = lo, j = hi;
        /* Both scans stop at values equal to the pivot, which keeps them inside the range without
           a bounds check. Swapping on i == j is harmless and moves both indices on, so the loop
           ends. */
        while (i <= j) {
            while (a[i] < pivot) ++i;
            while (a[j] > pivot) --j;
            if (i <= j) {
                s32 t = a[i];
                a[i++] = a[j];
                a[j--] = t;
            }
        }
        /* Recursing into the smaller part and looping on the larger bounds the stack: 4096
           elements need about eight nested calls at worst. */
        if (j - lo < hi - i) {
            sort(a, lo, j);
            lo = i;
        } else {
            sort(a, i, hi);
            hi = j;
        }
    }
    /* At most 17 elements are left here (hi - lo <= 16). A range of one or none falls straight
       through. */
    for (int i = lo + 1; i <= hi; ++i) {
        s32 v = a[i];
        int j = i - 1;
        while (j >= lo && a[j] > v) {
            a[j + 1] = a[j];
            --j;
        }
        a[j + 1] = v;
    }
}

/* Multiplies ma by mb into mc, then scales mc back into ma, so each round's input depends on the
   round before. The product goes to mc because ma is still being read until the last row is done. */
static double matrix_round(int round) {
    for (int i = 0; i < MATRIX; ++i) {
        for (int j = 0; j < MATRIX; ++j) {
            double s = 0;
            for (int k = 0; k < MATRIX; ++k) s += ma[i][k] * mb[k][j];
            mc[i][j] = s;
        }
    }
    double trace = 0;
    for (int i = 0; i < MATRIX; ++i) {
        trace += mc[i][i];
        /* The divisor starts at 1.0 for round, i and j all 0, so it cannot be zero. */
        for (int j = 0; j < MATRIX; ++j) ma[i][j] = mc[i][j] / (1.0 + (double)(round + i + j));
    }
    return trace;
}

/* Runs eight steps of a damped pull towards the origin. The velocity is updated first and the
   position uses the new value; swapping the two would change the checksum. The fourth component is
   left alone. */
static float particles(void) {
    float energy = 0.0f;
    for (int step = 0; step < 8; ++step) {
        for (int p = 0; p < 512; ++p) {
            for (int c = 0; c < 3; ++c) {
                velocities[p][c] = velocities[p][c] * 0.99f - positions[p][c] * 0.01f;
                positions[p][c] += velocities[p][c] * 0.5f;
            }
            energy += velocities[p][0] * velocities[p][0] + velocities[p][1] * velocities[p][1] +
                      velocities[p][2] * velocities[p][2];
        }
    }
    return energy;
}

int main(void) {
    for (u32 i = 0; i < 256; ++i) {
        u32 c = i;
        /* Reflected CRC: the low bit is shifted out, and the polynomial is mixed in when that bit
           was 1. */
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        crc_table[i] = c;
    }
    for (int i = 0; i < MATRIX; ++i) {
        for (int j = 0; j < MATRIX; ++j) {
            ma[i][j] = (double)((i * 7 + j * 3) % 11) - 5.0;
            mb[i][j] = (double)((i + 2 * j) % 5) * 0.25 + (i == j ? 1.0 : 0.0);
        }
    }
    for (int p = 0; p < 512; ++p) {
        for (int c = 0; c < 4; ++c) {
            positions[p][c] = (float)((p * 13 + c * 7) % 100) - 50.0f;
            velocities[p][c] = 0.0f;
        }
    }
    u32 summary = 0;
    double traces = 0;
    float energy = 0;
    /* Both fills draw from the same generator, so the order of the steps in a round determines the
       summary. */
    for (int round = 0; round < ROUNDS; ++round) {
        for (u32 i = 0; i < BUFFER_SIZE; ++i) buffer[i] = (u8)rng();
        /* Multiplying by 31 makes the order of the results count; the sum wraps modulo 2^32. */
        for (int pass = 0; pass < 4; ++pass) summary = summary * 31 + crc32(buffer, BUFFER_SIZE);
        for (int i = 0; i < SORT_SIZE; ++i) numbers[i] = (s32)rng();
        sort(numbers, 0, SORT_SIZE - 1);
        /* Samples 43 of the sorted values, at indices 0, 97 and so on up to 4074. */
        for (int i = 0; i < SORT_SIZE; i += 97) summary = summary * 31 + (u32)numbers[i];
        traces += matrix_round(round);
        energy += particles();
    }
    put_label_hex("summary", summary);
    put_double_bits("traces", traces);
    put_float_bits("energy", energy);
    return 0;
}
