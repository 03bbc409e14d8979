/* The kit's test program: what it does is chosen by the disc file MODE.TXT,
   so that one translation serves every end-to-end test of the game program.
   It reports on standard output, one "name value" line per check. */
#include "libc.h"

u32 registers_kept(u32 t);

static u16 frame[32 * 24];
static u8 buffer[65536];
static s16 samples[100];

static void say(const char* text) { sys_write(KIT_STREAM_OUT, text, strlen(text)); }

/* "name value\n" with the value in decimal, or -1 for KIT_FAILED. */
static void report(const char* name, u32 value) {
    char digits[12];
    int i = sizeof digits;
    say(name);
    say(" ");
    if (value == KIT_FAILED) {
        say("-1\n");
        return;
    }
    digits[--i] = 0;
    do {
        digits[--i] = (char)('0' + value % 10);
        value /= 10;
    } while (value != 0);
    say(digits + i);
    say("\n");
}

static int same(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

static u32 present_pattern(u32 width, u32 height) {
    for (u32 i = 0; i < 32 * 24; ++i) frame[i] = (u16)(i * 2654435761u >> 16);
    return sys_present(frame, width, height);
}

static int calls(void) {
    report("size", sys_file_size("DATA/Hello.TXT"));
    u32 n = sys_file_read("data/hello.txt", buffer, 6, 100);
    buffer[n] = 0;
    report("read", n);
    say("text ");
    say((const char*)buffer);
    say("\n");
    report("read_at_end", sys_file_read("data/hello.txt", buffer, 11, 4));
    report("missing", sys_file_size("data/missing.txt"));
    report("parent", sys_file_size("../MODE.TXT"));
    report("absolute", sys_file_size("/MODE.TXT"));
    report("backslash", sys_file_size("DATA\\HELLO.TXT"));
    report("drive", sys_file_size("C:MODE.TXT"));
    report("save_before", sys_save_read("score.sav", buffer, sizeof buffer));
    report("save_write", sys_save_write("score.sav", "0123456789abcdef", 16));
    report("save_read", sys_save_read("score.sav", buffer, 10));
    buffer[10] = 0;
    report("save_same", same((const char*)buffer, "0123456789"));
    report("save_bad_name", sys_save_write("../evil", "x", 1));
    report("registers_t0", registers_kept(0));
    report("registers_t1", registers_kept(1));
    report("audio", sys_audio(samples, 100));
    report("input", sys_input());
    u32 before = sys_ticks();
    report("frame", present_pattern(32, 24));
    report("ticks_rise", sys_ticks() >= before);
    report("frame", present_pattern(32, 24));
    return 7;
}

static void save_loop(void) {
    for (u32 round = 1;; ++round) {
        for (u32 i = 0; i < sizeof buffer; ++i) buffer[i] = (u8)round;
        buffer[0] = (u8)round;
        sys_save_write("loop.sav", buffer, sizeof buffer);
        if (round == 1) say("saving\n");
    }
}

/* Shows frames for ever, reporting the input word each time it changes:
   the game ends the run (--frames, or the player quitting). */
static void input_log(void) {
    u32 last = 0;
    report("input", last);
    for (;;) {
        const u32 word = sys_input();
        if (word != last) report("input", word);
        last = word;
        present_pattern(32, 24);
    }
}

/* Busy in its own code for ever, making no system call at which the game
   could notice a request to end. */
static void spin(void) {
    say("spinning\n");
    for (volatile u32 n = 0;; ++n) {
    }
}

static int verify_saves(void) {
    report("save_write", sys_save_write("verify.sav", "kept", 4));
    report("save_read", sys_save_read("verify.sav", buffer, 4));
    present_pattern(32, 24);
    return 0;
}

int main(void) {
    char mode[32];
    u32 n = sys_file_read("mode.txt", mode, 0, sizeof mode - 1);
    if (n == KIT_FAILED) return 99;
    while (n > 0 && (mode[n - 1] == '\n' || mode[n - 1] == '\r')) --n;
    mode[n] = 0;
    if (same(mode, "calls")) return calls();
    if (same(mode, "early-exit")) sys_exit(3);
    if (same(mode, "return-code")) return 5;
    if (same(mode, "save-loop")) save_loop();
    if (same(mode, "verify-saves")) return verify_saves();
    if (same(mode, "input-log")) input_log();
    if (same(mode, "spin")) spin();
    if (same(mode, "bad-address")) sys_write(KIT_STREAM_OUT, (const void*)0x10, 4);
    if (same(mode, "oversized-frame")) present_pattern(KIT_MAX_FRAME_WIDTH + 1, 24);
    if (same(mode, "unknown-call")) __asm__ volatile("trapa #0x30" ::: "memory");
    if (same(mode, "bus-error")) return *(volatile u32*)0x10;
    if (same(mode, "no-code")) ((void (*)(void))0x8C800000u)(); /* RAM, but not the translated image */
    say("unknown mode\n");
    return 98;
}
