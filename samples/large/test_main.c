/* The large program as a freestanding test program (tests/sh4): the same
   work and report as the game, written through the Linux write call, so
   that qemu-sh4 and the recompiled harness can run it and their outputs
   can be compared byte for byte. */
#include "sys.h"

#include "large.h"

void lg_out(const char* bytes, u32 length) { sys_write(1, bytes, length); }

int main(void) {
    lg_run();
    return 0;
}
