/* Mothmere: a moth, a moonlit mere, glowseeds to catch and thornbugs to
   avoid. The title screen, the game, its pause and its end are the four
   states below; every state draws a whole frame, plays a frame of sound
   and waits for the next tick in present. */
#include "gfx.h"
#include "lib.h"
#include "play.h"
#include "save.h"
#include "sound.h"
#include "sprites.h"

enum State { TITLE, PLAYING, PAUSED, OVER };

static enum State state = TITLE;
static u32 high_score;
/* state_frames counts the steps since enter; it times the blinking and the wait on the end screen. */
static int new_record, state_frames;

static void enter(enum State next) {
    state = next;
    state_frames = 0;
}

static void draw_title(u32 frame_number) {
    char number[12];
    gfx_copy(title_picture);
    /* Lumo loops over the water on the title screen. */
    float t = (float)frame_number * 0.02f;
    /* x swings between 50 and 270 while y goes through two cycles, which traces a figure of eight.
       The cosine below is the slope of x, so a negative one turns the sprite round for the
       leftward half. */
    int mx = 160 + (int)(110.0f * fsin(t));
    int my = 176 + (int)(14.0f * fsin(2.0f * t));
    gfx_glow(mx, my, 16, RGB(90, 80, 50));
    gfx_sprite(&moth_sprites[(frame_number >> 3) & 1], mx - 8, my - 6, fcos(t) < 0.0f);

    gfx_text_centred(160, 92, "MOTHMERE", RGB(255, 236, 170), 4);
    gfx_text_centred(160, 128, "A NIGHT ON THE MERE", RGB(200, 190, 240), 1);
    gfx_text_centred(160, 144, "HIGH SCORE", RGB(170, 170, 220), 1);
    gfx_text_centred(160, 154, format_number(number, high_score, 5), RGB(255, 230, 140), 1);
    if ((frame_number / 30) & 1) gfx_text_centred(160, 197, "PRESS ENTER", RGB(255, 255, 255), 2);
    /* The keys are the kit's defaults: Start is Enter, A is Z, B is X. */
    gfx_shade(0, 214, SCREEN_W, 26);
    gfx_text_centred(160, 217, "ARROWS FLY  Z DASH  ENTER PAUSE", RGB(180, 180, 210), 1);
    gfx_text_centred(160, 229, "HOLD X AND PRESS ENTER TO QUIT", RGB(150, 150, 190), 1);
}

static void draw_panel(const char* heading, const char* line1, const char* line2, const char* line3) {
    gfx_shade(40, 70, SCREEN_W - 80, 100);
    /* Shading twice leaves a quarter of the brightness behind the text. */
    gfx_shade(40, 70, SCREEN_W - 80, 100);
    gfx_text_centred(160, 82, heading, RGB(255, 236, 170), 3);
    gfx_text_centred(160, 116, line1, RGB(230, 230, 255), 1);
    gfx_text_centred(160, 132, line2, RGB(200, 255, 120), 1);
    if ((state_frames / 30) & 1) gfx_text_centred(160, 152, line3, RGB(255, 255, 255), 1);
}

static void finish_game(void) {
    u32 score = play_score();
    /* A score equal to the record is not a new one. high_score changes even if the save can't be
       written, so the record still holds for this run. */
    new_record = score > high_score;
    if (new_record) {
        high_score = score;
        save_store_high_score(score);
    }
    enter(OVER);
}

/* One frame of the current state; returns 0 when the player asked to quit. */
static int step(u32 buttons, u32 pressed, u32 frame_number) {
    char line[32];
    char number[12];
    switch (state) {
    case TITLE:
        draw_title(frame_number);
        /* Asked for on every title frame, as sound_tune ignores the tune already playing. It must
           come before the Start test, or it would replace the play tune set there. */
        sound_tune(TUNE_TITLE);
        if (pressed & KIT_BUTTON_START) {
            if (buttons & KIT_BUTTON_B) return 0;
            rng_seed(sys_ticks() * 2654435761u ^ frame_number);
            play_start();
            sound_tune(TUNE_PLAY);
            sound_effect(FX_START, 0);
            enter(PLAYING);
        }
        break;
    case PLAYING:
        play_update(buttons, pressed);
        play_draw();
        play_draw_status(high_score);
        /* The end is tested before Start, so a press on the last frame can't pause a finished
           game. */
        if (play_over()) {
            finish_game();
        } else if (pressed & KIT_BUTTON_START) {
            sound_effect(FX_PAUSE, 0);
            sound_tune(TUNE_NONE);
            enter(PAUSED);
        }
        break;
    case PAUSED:
        /* play_update isn't called here, so the game stands still while it is drawn under the
           panel. */
        play_draw();
        play_draw_status(high_score);
        draw_panel("PAUSED", "ENTER TO GO ON", "X+ENTER FOR THE TITLE", "");
        if (pressed & KIT_BUTTON_START) {
            sound_effect(FX_PAUSE, 0);
            if (buttons & KIT_BUTTON_B) {
                enter(TITLE);
            } else {
                /* Pausing set the tune to none, so it starts again from its first note. */
                sound_tune(TUNE_PLAY);
                enter(PLAYING);
            }
        }
        break;
    case OVER:
        sound_tune(TUNE_NONE);
        play_draw();
        play_draw_status(high_score);
        memcpy(line, "SCORE ", 6);
        format_number(number, play_score(), 5);
        memcpy(line + 6, number, strlen(number) + 1);
        draw_panel("GAME OVER", line, new_record ? "NEW HIGH SCORE!" : "", "PRESS ENTER");
        /* Presses in the first 45 frames are ignored, so a player still hitting buttons doesn't
           skip the score. */
        if (state_frames > 45 && (pressed & KIT_BUTTON_START)) enter(TITLE);
        break;
    }
    return 1;
}

int main(void) {
    if (!gfx_load()) return 1;
    high_score = save_load_high_score();
    char number[12];
    const char* hello = "mothmere: high score ";
    sys_write(KIT_STREAM_OUT, hello, strlen(hello));
    format_number(number, high_score, 1);
    sys_write(KIT_STREAM_OUT, number, strlen(number));
    sys_write(KIT_STREAM_OUT, "\n", 1);

    u32 held = 0, frame_number = 0;
    for (;;) {
        u32 buttons = sys_input();
        /* A button counts as pressed only on the first frame it is down. The mask keeps the low 16
           bits, as the upper half carries the stick. */
        u32 pressed = buttons & ~held & 0xFFFFu;
        held = buttons;
        if (!step(buttons, pressed, frame_number)) break;
        /* Counted after step, so a state just entered sees 1 on its first frame. */
        ++state_frames;
        sound_frame();
        frame_number = gfx_present();
    }
    sys_write(KIT_STREAM_OUT, "mothmere: goodbye\n", 18);
    sys_exit(0);
}
