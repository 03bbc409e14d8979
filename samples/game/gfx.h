/* Drawing into the game's 320 x 240 RGB565 frame, and the two pictures that
   come from the disc: the font and the title picture. */
#ifndef MOTHMERE_GFX_H
#define MOTHMERE_GFX_H

#include "sys.h"

#define SCREEN_W 320
#define SCREEN_H 240
#define RGB(r, g, b) ((u16)((((r) >> 3) << 11) | (((g) >> 2) << 5) | ((b) >> 3)))

/* A drawing of characters, one string per row; '.' is see-through and
   every other character picks a colour from `colours` by its position in
   `keys`. */
typedef struct {
    int width, height;
    const char* keys;
    const u16* colours;
    const char* const* rows;
} Sprite;

extern u16 frame[SCREEN_W * SCREEN_H];
/* The title picture as loaded, and a darkened copy behind the play field. */
extern u16 title_picture[SCREEN_W * SCREEN_H];
extern u16 field_picture[SCREEN_W * SCREEN_H];

/* Loads DATA/FONT.BIN and DATA/TITLE.BIN; on failure says why and
   returns 0. */
int gfx_load(void);

void gfx_copy(const u16* picture);
void gfx_fill(int x, int y, int w, int h, u16 colour);
/* Halves the brightness of a rectangle (a shaded panel). */
void gfx_shade(int x, int y, int w, int h);
void gfx_sprite(const Sprite* sprite, int x, int y, int flip);
/* Adds a round glow of `colour`, brightest in the middle, to the frame. */
void gfx_glow(int cx, int cy, int radius, u16 colour);
/* Text in the disc's font, each pixel drawn as scale x scale. */
void gfx_text(int x, int y, const char* text, u16 colour, int scale);
/* The same with a one-pixel dark shadow, centred on cx. */
void gfx_text_centred(int cx, int y, const char* text, u16 colour, int scale);
int gfx_text_width(const char* text, int scale);
/* Hands the frame to the kit; returns at the next tick. */
u32 gfx_present(void);

#endif
