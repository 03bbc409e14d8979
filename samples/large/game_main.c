/* The large program as a game for the kit: the work of lg_run, its report
   on standard output, then one frame drawn from the checksum (stripes whose
   colours come from its bytes), which is what the game's --verify waits
   for, and the end with exit code 0. */
#include "large.h"
#include "sys.h"

#define WIDTH 320u
#define HEIGHT 240u

static u16 frame[WIDTH * HEIGHT];

void lg_out(const char* bytes, u32 length) { sys_write(KIT_STREAM_OUT, bytes, length); }

static void draw(u32 checksum) {
    for (u32 y = 0; y < HEIGHT; ++y) {
        u32 stripe = (y / 30u) & 3u;
        u32 byte = (checksum >> (8u * stripe)) & 0xFFu;
        u16 colour = (u16)(((byte >> 3) << 11) | ((byte >> 2) << 5) | (31u - (byte >> 3)));
        for (u32 x = 0; x < WIDTH; ++x) frame[y * WIDTH + x] = (x / 40u + stripe) & 1u ? colour : (u16)~colour;
    }
}

int main(void) {
    draw(lg_run());
    sys_present(frame, WIDTH, HEIGHT);
    return 0;
}
