/* Sign changes as the compiler emits them for -m4: in double-precision mode
   (FPSCR.PR = 1, the default) GCC negates and takes the absolute value of a
   float held in an odd register with a plain fneg or fabs, and builds
   copysignf from them. Every result is printed as bits, and the exit code
   collects the checks that ordinary C would make. */
#include "sys.h"

static float negf(float x) { return -x; }
static float absf(float x) { return __builtin_fabsf(x); }
static float cpsf(float x, float y) { return __builtin_copysignf(x, y); }
static double neg(double x) { return -x; }
static double absd(double x) { return __builtin_fabs(x); }
static double cpsd(double x, double y) { return __builtin_copysign(x, y); }

/* Several floats live at once, so some of them sit in odd registers. */
static float mixed(float a, float b, float c) {
    const float na = -a, ab = __builtin_fabsf(b), nc = -c;
    return na * ab + __builtin_fabsf(nc) - __builtin_copysignf(ab, na);
}

static const float floats[] = {-2.0f, 3.0f, 0.0f, -0.0f, 1.5e-40f, -1.0e30f, __builtin_inff(), -__builtin_inff()};
static const double doubles[] = {-2.0, 3.0, 0.0, -0.0, 4.9e-324, -1.0e300, __builtin_inf()};

int main(void) {
    volatile float a = -2.0f, b = 3.0f;
    int r = 0;
    if (absf(a) != 2.0f) r |= 1;
    if (negf(b) != -3.0f) r |= 2;
    if (cpsf(b, a) != -3.0f) r |= 4;
    volatile double c = -2.0, d = 3.0;
    if (absd(c) != 2.0) r |= 8;
    if (neg(d) != -3.0) r |= 16;
    if (cpsd(d, c) != -3.0) r |= 32;
    if (mixed(a, b, -b) != 6.0f) r |= 64;

    for (unsigned i = 0; i < COUNT(floats); ++i) {
        volatile float x = floats[i], y = floats[(i + 3) % COUNT(floats)];
        put_float_bits("neg", negf(x));
        put_float_bits("abs", absf(x));
        put_float_bits("copysign", cpsf(x, y));
        put_float_bits("mixed", mixed(x, y, x));
    }
    for (unsigned i = 0; i < COUNT(doubles); ++i) {
        volatile double x = doubles[i], y = doubles[(i + 3) % COUNT(doubles)];
        put_double_bits("neg", neg(x));
        put_double_bits("abs", absd(x));
        put_double_bits("copysign", cpsd(x, y));
    }
    put_label_hex("checks", (u32)r);
    return r;
}
