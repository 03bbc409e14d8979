/* The large program's shared declarations: the generated functions (see
   generate.py), the helpers they call (helpers.c) and the one output call
   that each host provides (game_main.c for the kit, test_main.c for
   qemu-sh4 and the recompiled test harness). Nothing here depends on the
   host, so the computing part is the same code in both builds. */
#ifndef LARGE_LARGE_H
#define LARGE_LARGE_H

typedef unsigned int u32;
typedef int s32;
typedef unsigned short u16;
typedef short s16;
typedef unsigned char u8;
typedef signed char s8;
typedef unsigned long long u64;
typedef long long s64;

/* Every generated function: a value in, a value out; depth bounds the calls
   it makes to other generated functions. */
typedef u32 (*lg_fn)(u32 x, int depth);

/* The generated table of every function, in generation order. */
extern const lg_fn lg_functions[];
extern const u32 lg_function_count;
/* The generator's seed, for the report line. */
extern const u32 lg_seed;

/* Provided by the host: writes bytes to standard output. */
void lg_out(const char* bytes, u32 length);

/* Helpers (helpers.c). */
u32 lg_strlen(const char* s);
char* lg_strcpy(char* d, const char* s);
char* lg_strcat(char* d, const char* s);
int lg_strcmp(const char* a, const char* b);
/* Writes v in decimal at d, NUL-terminated; returns the digits written. */
u32 lg_utoa(char* d, u32 v);
u32 lg_hash(const char* s);
u32 lg_rotl(u32 v, u32 n);
u32 lg_mix(u32 a, u32 b);
void lg_put_line(const char* label, u32 number, u32 value);

/* Runs the program's deterministic work and prints its report; returns the
   final checksum. */
u32 lg_run(void);

#endif
