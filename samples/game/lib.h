/* The game's helpers: the kit's C library functions (libc.h), a random
   generator and maths. */
#ifndef MOTHMERE_LIB_H
#define MOTHMERE_LIB_H

#include "libc.h"

#define COUNT(a) (sizeof(a) / sizeof((a)[0]))
#define PI 3.14159265f

/* Writes a line to the kit's error stream. */
void say(const char* text);

/* A small fast generator (xorshift); never seeded with 0. */
void rng_seed(u32 seed);
u32 rng_next(void);
/* A number in [0, limit). */
u32 rng_below(u32 limit);
/* A float in [lo, hi). */
float rng_range(float lo, float hi);

/* sin and cos of an angle in radians, good to about 0.001. */
float fsin(float x);
float fcos(float x);
float fsqrt(float x);
float fabsf_(float x);
float clampf(float x, float lo, float hi);

/* Writes value as decimal digits, zero-padded to width, and a terminating
   NUL into text (which holds at least 11 bytes); returns text. */
char* format_number(char* text, u32 value, int width);

#endif
