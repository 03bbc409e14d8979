/* Drives asm_double.S over register files of signed, zero, infinite, NaN
   and denormal values and prints every register as bits. */
#include "sys.h"

void d_signs(const u32* in, u32* out);
void d_moves(const u32* in, u32* out);

static const u32 values[] = {
    0x3F800000u, 0xBF800000u, 0x00000000u, 0x80000000u, 0x7F800000u, 0xFF800000u, 0x7FBFFFFFu,
    0x00000001u, 0x40490FDBu, 0xC2F6E979u, 0x3FF80000u, 0x40400000u, 0x3DCCCCCDu, 0x4F000000u,
};

static u32 in[16] __attribute__((aligned(8)));
static u32 out[20] __attribute__((aligned(8)));

int main(void) {
    for (unsigned shift = 0; shift < COUNT(values); ++shift) {
        for (unsigned k = 0; k < 16; ++k) in[k] = values[(k + shift) % COUNT(values)];
        memset(out, 0, sizeof out);
        d_signs(in, out);
        put_words("signs", out, 16);
        memset(out, 0, sizeof out);
        d_moves(in, out);
        put_words("moves", out, 17);
    }
    return 0;
}
