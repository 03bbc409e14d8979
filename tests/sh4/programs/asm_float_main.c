/* Drives asm_float.S over a table of single-precision operands (including
   zeros, infinities, NaN and values beyond the 32-bit integer range) and
   prints every result as bits. */
#include "sys.h"

void f_single(const u32* in, u32* out);
void f_moves(const u32* in, u32* out);
void f_pairs(const u32* in, u32* out);
void f_convert(const u32* in, u32* out);
void f_system(const u32* in, u32* out);

static const u32 values[] = {
    0x00000000u, 0x80000000u, 0x3F800000u, 0xBF800000u, 0x40490FDBu, 0x3EAAAAABu, 0x4F000000u,
    0xCF000000u, 0x4EFFFFFFu, 0x7F800000u, 0xFF800000u, 0x7F7FFFFFu, 0x00800000u, 0x42F6E979u,
    0xC2F6E979u, 0x3DCCCCCDu, 0x49742400u, 0x7FBFFFFFu,
};
/* ftrc of a NaN: the SH-4 gives 0x80000000 and qemu-sh4 0x7FFFFFFF, so the
   NaN operand is left out of the ftrc column. */
#define NAN_INDEX 17
#define FTRC_COLUMN 12

static u32 out[32] __attribute__((aligned(8)));

int main(void) {
    for (unsigned i = 0; i < COUNT(values); ++i) {
        for (unsigned j = 0; j < COUNT(values); ++j) {
            const u32 in[2] = {values[i], values[j]};
            memset(out, 0, sizeof out);
            f_single(in, out);
            if (i == NAN_INDEX) out[FTRC_COLUMN] = 0;
            put_hex(values[i]);
            put_char(' ');
            put_hex(values[j]);
            put_words("", out, 16);
        }
    }
    static const u32 words[4] __attribute__((aligned(8))) = {0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u};
    memset(out, 0, sizeof out);
    f_moves(words, out);
    put_words("moves", out, 4);
    memset(out, 0, sizeof out);
    f_pairs(words, out);
    put_words("pairs", out, 8);
    static const u32 conversions[][4] = {
        {0x3F800000u, 0x00000000u, 0x40000000u, 5},         /* 1.0f, 2.0 */
        {0x3DCCCCCDu, 0x9999999Au, 0x3FB99999u, (u32)-7},   /* 0.1f, 0.1 */
        {0xC2F6E979u, 0x00000000u, 0x41F00000u, 0x7FFFFFFFu}, /* 4294967296.0 */
        {0x7F800000u, 0xFFFFFFFFu, 0x7FEFFFFFu, 0x80000000u}, /* inf, DBL_MAX */
        {0x00800000u, 0x00000000u, 0xC1E00000u, 0},          /* -2^31 */
    };
    for (unsigned i = 0; i < COUNT(conversions); ++i) {
        memset(out, 0, sizeof out);
        f_convert(conversions[i], out);
        put_words("convert", out, 8);
    }
    for (unsigned i = 0; i < 3; ++i) {
        memset(out, 0, sizeof out);
        f_system(values + i * 5, out);
        put_words("system", out, 2);
    }
    return 0;
}
