/*
 * Draws the game in software: everything goes into one RGB565 buffer, frame, which gfx_present
 * hands over whole. gfx_load has to succeed first, as it fills the font and both background
 * pictures. A frame is then built back to front, since later drawing covers or brightens what is
 * there. Drawing is clipped to the screen, so coordinates may lie partly or wholly outside it.
 */
#include "gfx.h"

#include "lib.h"

u16 frame[SCREEN_W * SCREEN_H] __attribute__((aligned(32)));
u16 title_picture[SCREEN_W * SCREEN_H] __attribute__((aligned(32)));
u16 field_picture[SCREEN_W * SCREEN_H] __attribute__((aligned(32)));

#define FONT_FIRST 32
#define FONT_COUNT 96
static u8 font[FONT_COUNT][8];

/* Large enough for the coded title picture (about 10 KiB today). */
static u8 file_buffer[64 * 1024] __attribute__((aligned(4)));

/* Both loaders share file_buffer, so each has to copy out what it needs before the next read
   overwrites it. */
static u32 read_whole(const char* path) {
    u32 size = sys_file_size(path);
    if (size == KIT_FAILED || size > sizeof file_buffer) return KIT_FAILED;
    return sys_file_read(path, file_buffer, 0, size) == size ? size : KIT_FAILED;
}

static u32 le16(const u8* p) { return (u32)p[0] | ((u32)p[1] << 8); }

static int load_font(void) {
    u32 size = read_whole("DATA/FONT.BIN");
    if (size != 8 + FONT_COUNT * 8 || memcmp(file_buffer, "FNT1", 4) != 0 || file_buffer[4] != 8 ||
        file_buffer[5] != 8 || file_buffer[6] != FONT_FIRST || file_buffer[7] != FONT_COUNT)
        return 0;
    memcpy(font, file_buffer + 8, sizeof font);
    return 1;
}

/* Header, palette, then (run, index) pairs that must fill the picture exactly. */
static int load_title(void) {
    u32 size = read_whole("DATA/TITLE.BIN");
    if (size == KIT_FAILED || size < 12 || memcmp(file_buffer, "PIC1", 4) != 0) return 0;
    u32 colours = le16(file_buffer + 8);
    /* These bounds protect the palette array and keep its reads inside the loaded bytes; with 16
       colours the pairs start at byte 44. */
    if (le16(file_buffer + 4) != SCREEN_W || le16(file_buffer + 6) != SCREEN_H || colours == 0 || colours > 256 ||
        12 + colours * 2 > size)
        return 0;
    u16 palette[256];
    for (u32 i = 0; i < colours; ++i) palette[i] = (u16)le16(file_buffer + 12 + 2 * i);
    u32 at = 0;
    for (u32 p = 12 + colours * 2; p + 1 < size; p += 2) {
        u32 run = file_buffer[p];
        u32 index = file_buffer[p + 1];
        /* Comparing with the pixels left, not at + run, cannot wrap, because at never passes the
           total. */
        if (index >= colours || run > SCREEN_W * SCREEN_H - at) return 0;
        while (run--) title_picture[at++] = palette[index];
    }
    return at == SCREEN_W * SCREEN_H;
}

int gfx_load(void) {
    if (!load_font()) {
        say("mothmere: DATA/FONT.BIN is missing or damaged");
        return 0;
    }
    if (!load_title()) {
        say("mothmere: DATA/TITLE.BIN is missing or damaged");
        return 0;
    }
    /* The play field: the same night at half the light, so that the
       glowing things on it stand out. */
    for (u32 i = 0; i < SCREEN_W * SCREEN_H; ++i) field_picture[i] = (u16)((title_picture[i] >> 1) & 0x7BEFu);
    return 1;
}

void gfx_copy(const u16* picture) { memcpy(frame, picture, sizeof frame); }

/* Trims the rectangle in place: x = -3 with w = 10 becomes x = 0, w = 7. Returns 0 when nothing is
   left to draw. */
static int clip(int* x, int* y, int* w, int* h) {
    if (*x < 0) { *w += *x; *x = 0; }
    if (*y < 0) { *h += *y; *y = 0; }
    if (*x + *w > SCREEN_W) *w = SCREEN_W - *x;
    if (*y + *h > SCREEN_H) *h = SCREEN_H - *y;
    return *w > 0 && *h > 0;
}

void gfx_fill(int x, int y, int w, int h, u16 colour) {
    if (!clip(&x, &y, &w, &h)) return;
    for (int row = y; row < y + h; ++row) {
        u16* p = frame + row * SCREEN_W + x;
        for (int i = 0; i < w; ++i) p[i] = colour;
    }
}

void gfx_shade(int x, int y, int w, int h) {
    if (!clip(&x, &y, &w, &h)) return;
    for (int row = y; row < y + h; ++row) {
        u16* p = frame + row * SCREEN_W + x;
        /* One shift halves all three channels; the mask clears bits 15, 10 and 4, where a
           neighbour's low bit would land. White 0xFFFF becomes 0x7BEF. */
        for (int i = 0; i < w; ++i) p[i] = (u16)((p[i] >> 1) & 0x7BEFu);
    }
}

void gfx_sprite(const Sprite* s, int x, int y, int flip) {
    for (int row = 0; row < s->height; ++row) {
        int py = y + row;
        if (py < 0 || py >= SCREEN_H) continue;
        const char* line = s->rows[row];
        for (int col = 0; col < s->width; ++col) {
            char key = line[flip ? s->width - 1 - col : col];
            int px = x + col;
            if (key == '.' || px < 0 || px >= SCREEN_W) continue;
            /* Position in keys selects the colour; a character not found there leaves the pixel
               unchanged. */
            for (int k = 0; s->keys[k]; ++k) {
                if (s->keys[k] == key) {
                    frame[py * SCREEN_W + px] = s->colours[k];
                    break;
                }
            }
        }
    }
}

/* Adds each channel with saturation; weight is 0..16. */
static u16 add_light(u32 under, u32 colour, u32 weight) {
    u32 r = (under >> 11) + (((colour >> 11) * weight) >> 4);
    u32 g = ((under >> 5) & 63u) + ((((colour >> 5) & 63u) * weight) >> 4);
    u32 b = (under & 31u) + (((colour & 31u) * weight) >> 4);
    /* Without the clamps a sum such as 20 + 20 = 40 would spill into the neighbouring channel. */
    if (r > 31u) r = 31u;
    if (g > 63u) g = 63u;
    if (b > 31u) b = 31u;
    return (u16)((r << 11) | (g << 5) | b);
}

void gfx_glow(int cx, int cy, int radius, u16 colour) {
    if (radius <= 0) return;
    int r2 = radius * radius;
    for (int dy = -radius; dy <= radius; ++dy) {
        int py = cy + dy;
        if (py < 0 || py >= SCREEN_H) continue;
        for (int dx = -radius; dx <= radius; ++dx) {
            int px = cx + dx;
            int d2 = dx * dx + dy * dy;
            if (px < 0 || px >= SCREEN_W || d2 >= r2) continue;
            /* Fades with squared distance, from 16 at the centre towards 0: radius 10 and d2 = 50
               give 8, half strength. */
            u32 weight = (u32)(16 * (r2 - d2) / r2);
            u16* p = frame + py * SCREEN_W + px;
            *p = add_light(*p, colour, weight);
        }
    }
}

static void glyph(int x, int y, u8 code, u16 colour, int scale) {
    if (code < FONT_FIRST || code >= FONT_FIRST + FONT_COUNT) code = '?';
    const u8* rows = font[code - FONT_FIRST];
    for (int row = 0; row < 8; ++row) {
        for (int col = 0; col < 8; ++col) {
            /* The top bit is the leftmost pixel, and each set bit becomes a scale by scale block. */
            if (rows[row] & (0x80u >> col)) gfx_fill(x + col * scale, y + row * scale, scale, scale, colour);
        }
    }
}

void gfx_text(int x, int y, const char* text, u16 colour, int scale) {
    /* Glyph cells are 8 wide but advance by 7; gfx_text_width uses the same step, so change both
       together. */
    for (; *text; ++text, x += 7 * scale) glyph(x, y, (u8)*text, colour, scale);
}

int gfx_text_width(const char* text, int scale) { return (int)strlen(text) * 7 * scale; }

void gfx_text_centred(int cx, int y, const char* text, u16 colour, int scale) {
    int x = cx - gfx_text_width(text, scale) / 2;
    /* The dark shadow goes first, one scaled pixel down and right, so the text covers it. */
    gfx_text(x + scale, y + scale, text, RGB(8, 6, 20), scale);
    gfx_text(x, y, text, colour, scale);
}

u32 gfx_present(void) { return sys_present(frame, SCREEN_W, SCREEN_H); }
