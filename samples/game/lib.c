/*
 * Small helpers: messages, a random generator, approximate maths and number formatting. The random
 * functions share one state word, so each draw moves the sequence on for all callers, and the same
 * seed gives the same sequence.
 */
#include "lib.h"

void say(const char* text) {
    sys_write(KIT_STREAM_ERROR, text, strlen(text));
    sys_write(KIT_STREAM_ERROR, "\n", 1);
}

static u32 rng_state = 0x2545F491u;

/* A state of 0 would stay 0 through the shifts and xors. */
void rng_seed(u32 seed) { rng_state = seed ? seed : 0x2545F491u; }

u32 rng_next(void) {
    u32 x = rng_state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    rng_state = x;
    return x;
}

u32 rng_below(u32 limit) { return limit ? rng_next() % limit : 0; }

float rng_range(float lo, float hi) {
    /* The top 24 random bits fit a float exactly; dividing by 2^24 makes them a fraction below 1. */
    return lo + (hi - lo) * (float)(rng_next() >> 8) * (1.0f / 16777216.0f);
}

/* Folds x into [-pi, pi], then a parabola with one correction step. */
float fsin(float x) {
    const float two_pi = 2.0f * PI;
    int turns = (int)(x / two_pi);
    x -= (float)turns * two_pi;
    if (x > PI) x -= two_pi;
    if (x < -PI) x += two_pi;
    float y = (4.0f / PI) * x - (4.0f / (PI * PI)) * x * fabsf_(x);
    return 0.225f * (y * fabsf_(y) - y) + y;
}

float fcos(float x) { return fsin(x + 0.5f * PI); }

float fsqrt(float x) { return x > 0.0f ? __builtin_sqrtf(x) : 0.0f; }

float fabsf_(float x) { return x < 0.0f ? -x : x; }

float clampf(float x, float lo, float hi) { return x < lo ? lo : x > hi ? hi : x; }

char* format_number(char* text, u32 value, int width) {
    char digits[10];
    int count = 0;
    /* Digits come out lowest first, and running at least once gives "0" for 0. 42 at width 5
       becomes "00042". */
    do {
        digits[count++] = (char)('0' + value % 10);
        value /= 10;
    } while (value);
    int at = 0;
    for (int pad = width - count; pad > 0 && at < 10; --pad) text[at++] = '0';
    while (count) text[at++] = digits[--count];
    text[at] = 0;
    return text;
}
