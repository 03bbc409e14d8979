/* The program's work: every generated function once, in order, then a
   walk through the table in an order drawn from the running checksum (the
   calls go through the function pointers either way). A line per group of
   64 functions makes a difference between two runs easy to place. */
#include "large.h"

#define GROUP 64u

u32 lg_run(void) {
    u32 sum = lg_seed;
    u32 group = 0;
    for (u32 i = 0; i < lg_function_count; ++i) {
        sum = lg_mix(sum, lg_functions[i](sum ^ i, 2));
        if ((i + 1) % GROUP == 0 || i + 1 == lg_function_count) {
            lg_put_line("group", group++, sum);
        }
    }
    u32 walk = sum;
    for (u32 k = 0; k < lg_function_count / 4; ++k) {
        u32 pick = (walk >> 7) % lg_function_count;
        walk = lg_mix(walk, lg_functions[pick](walk, 1));
    }
    lg_put_line("walk", lg_function_count / 4, walk);
    sum = lg_mix(sum, walk);
    lg_put_line("checksum", lg_function_count, sum);
    return sum;
}
