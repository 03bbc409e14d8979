/* Floating point as the compiler emits it for -m4: double precision by
   default, with FPSCR.PR switched around single-precision code; matrix
   work, series, square roots, conversions to and from integers of every
   width, comparisons and sorting. */
#include "sys.h"

static double mat_a[6][6], mat_b[6][6], mat_c[6][6];
static float fm[4][4], fv[4];

/* Newton's iteration with a fixed 30 steps and no convergence test. For x = 2 the guess goes 1,
   1.5, 1.41667 and so on. Zero, including -0.0, returns early, which keeps the division by g away
   from a zero guess. */
static double newton_sqrt(double x) {
    if (x <= 0) return 0;
    double g = x > 1 ? x / 2 : 1;
    for (int i = 0; i < 30; ++i) g = 0.5 * (g + x / g);
    return g;
}

/* Each term comes from the one before it, so term is x^n / n! without a separate power or
   factorial. The last term added is n = 29, which is why main passes only arguments between -20
   and 20. */
static double exp_series(double x) {
    double term = 1, sum = 1;
    for (int n = 1; n < 30; ++n) {
        term *= x / n;
        sum += term;
    }
    return sum;
}

static double sin_series(double x) {
    double term = x, sum = x;
    for (int n = 1; n < 12; ++n) {
        /* Moves on to the next odd power: n = 1 divides by 2 * 3 and gives -x^3/6, then n = 2
           divides by 4 * 5 and gives x^5/120. */
        term *= -x * x / ((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

/* The f suffixes matter: an unsuffixed constant would promote the expression to double, and the
   single-precision path would no longer be exercised. */
static float single_poly(float x) {
    return ((0.25f * x - 1.5f) * x + 3.0f) * x - 0.125f;
}

static void shell_sort(double* a, int n) {
    /* For 40 elements the gaps are 20, 10, 5, 2 and 1. The last pass is a plain insertion sort,
       which is what guarantees the final order. */
    for (int gap = n / 2; gap > 0; gap /= 2) {
        for (int i = gap; i < n; ++i) {
            double v = a[i];
            int j = i;
            while (j >= gap && a[j - gap] > v) {
                a[j] = a[j - gap];
                j -= gap;
            }
            a[j] = v;
        }
    }
}

static double values[40];

int main(void) {
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 6; ++j) {
            mat_a[i][j] = (double)(i * 6 + j) / 7.0 - 2.5;
            mat_b[i][j] = (i == j) ? 2.0 : (double)(j - i) * 0.125;
        }
    }
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 6; ++j) {
            double s = 0;
            for (int k = 0; k < 6; ++k) s += mat_a[i][k] * mat_b[k][j];
            mat_c[i][j] = s;
        }
    }
    double trace = 0;
    for (int i = 0; i < 6; ++i) {
        trace += mat_c[i][i];
        put_double_bits("row", mat_c[i][5 - i]);
    }
    put_double_bits("trace", trace);
    put_fixed(trace);
    put_char('\n');

    for (int i = 0; i < 4; ++i) {
        fv[i] = (float)i * 0.75f - 1.0f;
        for (int j = 0; j < 4; ++j) fm[i][j] = (float)(i + 1) / (float)(j + 2);
    }
    for (int i = 0; i < 4; ++i) {
        float s = 0;
        for (int j = 0; j < 4; ++j) s += fm[i][j] * fv[j];
        put_float_bits("mv", s);
        put_float_bits("poly", single_poly(s * 3.0f));
    }

    static const double xs[] = {0.0, -0.0, 1.0, -1.0, 0.5, 2.0, 10.0, 1e-3, 123456.789, -2.5e10, 3.141592653589793, 1e300};
    for (unsigned i = 0; i < COUNT(xs); ++i) {
        double x = xs[i];
        put_double_bits("x", x);
        put_double_bits("sqrt", newton_sqrt(x < 0 ? -x : x));
        /* Arguments too large for the short series are swapped for a fixed one, here and for sin.
           The division below replaces both zeros with 3.0, since -0.0 also compares equal to 0. */
        put_double_bits("exp", exp_series(x > 20 || x < -20 ? 1.0 : x));
        put_double_bits("sin", sin_series(x > 4 || x < -4 ? 0.75 : x));
        put_double_bits("div", 1.0 / (x == 0 ? 3.0 : x));
        float f = (float)x;
        put_float_bits("narrow", f);
        put_double_bits("widen", (double)(f * 1.5f));
        /* Converting a value the integer type cannot hold is undefined in C, so each conversion
           has its own range check. -2.5e10 skips the 32-bit ones but still goes through s64. */
        if (x > -2e9 && x < 2e9) {
            put_label_hex("to_int", (u32)(s32)x);
            put_label_hex("f_to_int", (u32)(s32)f);
        }
        if (x >= 0 && x < 4e9) put_label_hex("to_uint", (u32)x);
        put_hex64((u64)(s64)(x > 9e18 || x < -9e18 ? 7.0 : x));
        put_char('\n');
        /* One bit per comparison: x = 0.5 sets bits 0 and 2 and prints 5, as f > 0.5f is false. */
        put_label_hex("cmp", (u32)(x < 1.0) | (u32)(x == 0.0) << 1 | (u32)(x >= -1.0) << 2 | (u32)(f > 0.5f) << 3);
    }
    /* 16777217 is 2^24 + 1, the smallest positive integer a float cannot represent, so it shows
       the rounding. */
    static const s32 ints[] = {0, 1, -1, 1000000, -1000000, 0x7FFFFFFF, (s32)0x80000000, 16777217};
    for (unsigned i = 0; i < COUNT(ints); ++i) {
        put_double_bits("from_int", (double)ints[i]);
        put_float_bits("f_from_int", (float)ints[i]);
        put_double_bits("from_uint", (double)(u32)ints[i]);
        put_double_bits("from_s64", (double)((s64)ints[i] * 1000003));
    }
    /* 37 and 40 share no factor, so i * 37 % 40 visits 0 to 39 once each, out of order, giving
       arguments from -2.0 to 1.9. */
    for (int i = 0; i < 40; ++i) values[i] = sin_series((double)((i * 37) % 40) / 10.0 - 2.0) * 100.0;
    shell_sort(values, 40);
    double acc = 0;
    /* Halving the running value at each step makes the result depend on the order of the elements,
       not just on their sum. */
    for (int i = 0; i < 40; ++i) acc = acc * 0.5 + values[i];
    put_double_bits("sorted", acc);
    put_fixed(values[0]);
    put_char(' ');
    put_fixed(values[39]);
    put_char('\n');
    return 0;
}
