/*
 * Runs one game: the moth, seeds, bugs and sparks live in the single struct g, which play_start
 * resets. play_update moves a frame on in a fixed order, timers, moth, seeds, bugs, then sparks,
 * so collisions use the moth's new position. Catching a seed raises the score, and the score in
 * turn sets how many seeds and bugs there are and how fast the bugs fly. The drawing functions
 * read g without changing it, though a shaking picture draws from the shared random generator.
 */
#include "play.h"

#include "gfx.h"
#include "lib.h"
#include "sound.h"
#include "sprites.h"

#define MAX_SEEDS 5
#define MAX_BUGS 10
#define MAX_SPARKS 64
#define FIELD_TOP 22.0f
#define FIELD_LEFT 8.0f
#define FIELD_RIGHT (SCREEN_W - 8.0f)
#define FIELD_BOTTOM (SCREEN_H - 8.0f)
#define SEED_LIFE 420
#define BUG_ARRIVAL 60
#define SAFE_FRAMES 120
#define CHAIN_FRAMES 150
#define DASH_FRAMES 50
#define DASH_SPEED 3.2f

typedef struct {
    float x, y, vx, vy;
} Body;

typedef struct {
    int live, age;
    float x, y, phase;
} Seed;

typedef struct {
    int live, age;
    Body b;
} Bug;

typedef struct {
    int life;
    u16 colour;
    Body b;
} Spark;

static struct {
    Body moth;
    /* safe, over_in, chain_left, shake and dash_cool count down to 0 in frames; frames itself
       counts up. */
    int facing_left, safe, lives, frames, over_in, chain, chain_left, shake, dash_cool;
    u32 score;
    Seed seeds[MAX_SEEDS];
    Bug bugs[MAX_BUGS];
    Spark sparks[MAX_SPARKS];
} g;

u32 play_score(void) { return g.score; }
/* Also true before the first play_start, when g is all zero, so the answer only means something
   once a game has begun. */
int play_over(void) { return g.lives == 0 && g.over_in == 0; }

/* One level more every 150 points: 320 points give 1 + 2 = 3. */
static int level(void) { return 1 + (int)(g.score / 150u); }

void play_start(void) {
    memset(&g, 0, sizeof g);
    g.moth.x = SCREEN_W / 2;
    g.moth.y = SCREEN_H / 2 + 20;
    g.lives = 3;
    g.safe = SAFE_FRAMES;
}

/* Takes free slots, those with life 0, until count is used up; when the pool is full the remaining
   sparks are dropped. */
static void burst(float x, float y, u16 colour, int count, float speed) {
    for (int i = 0; i < MAX_SPARKS && count > 0; ++i) {
        Spark* s = &g.sparks[i];
        if (s->life) continue;
        float angle = rng_range(0.0f, 2.0f * PI);
        float v = rng_range(0.3f, speed);
        s->b = (Body){x, y, fcos(angle) * v, fsin(angle) * v};
        s->life = 20 + (int)rng_below(25);
        s->colour = colour;
        --count;
    }
}

/* The d-pad pushes at full strength; the stick pushes in proportion. */
static void steer_moth(u32 buttons) {
    float ax = 0.0f, ay = 0.0f;
    if (buttons & KIT_BUTTON_LEFT) ax -= 1.0f;
    if (buttons & KIT_BUTTON_RIGHT) ax += 1.0f;
    if (buttons & KIT_BUTTON_UP) ay -= 1.0f;
    if (buttons & KIT_BUTTON_DOWN) ay += 1.0f;
    /* The stick sits in the top two bytes as signed values, x in bits 16 to 23 and y in bits 24 to
       31. Readings up to 16 either way are ignored, so a stick near its centre doesn't push. */
    s32 sx = (s8)(buttons >> 16), sy = (s8)(buttons >> 24);
    if (sx > 16 || sx < -16) ax += (float)sx / 127.0f;
    if (sy > 16 || sy < -16) ay += (float)sy / 127.0f;
    float push = fsqrt(ax * ax + ay * ay);
    /* Keeps diagonals from being faster: (1, 1) has length 1.41 and becomes (0.71, 0.71). A half
       push stays half. */
    if (push > 1.0f) {
        ax /= push;
        ay /= push;
    }
    Body* m = &g.moth;
    /* Push and drag balance at 0.34 x 0.91 / 0.09, about 3.4 pixels a frame, the top speed without
       a dash. */
    m->vx = (m->vx + ax * 0.34f) * 0.91f;
    m->vy = (m->vy + ay * 0.34f) * 0.91f + 0.012f * fsin((float)g.frames * 0.09f); /* a gentle flutter */
    m->x += m->vx;
    m->y += m->vy;
    if (m->x < FIELD_LEFT || m->x > FIELD_RIGHT) {
        m->x = clampf(m->x, FIELD_LEFT, FIELD_RIGHT);
        m->vx = -m->vx * 0.5f;
    }
    if (m->y < FIELD_TOP || m->y > FIELD_BOTTOM) {
        m->y = clampf(m->y, FIELD_TOP, FIELD_BOTTOM);
        m->vy = -m->vy * 0.5f;
    }
    /* Between -0.2 and 0.2 the old direction stays, so a hovering moth doesn't flicker from side
       to side. */
    if (m->vx < -0.2f) g.facing_left = 1;
    if (m->vx > 0.2f) g.facing_left = 0;
}

static float distance2(float ax, float ay, float bx, float by) {
    float dx = ax - bx, dy = ay - by;
    return dx * dx + dy * dy;
}

static void spawn_seed(void) {
    for (int i = 0; i < MAX_SEEDS; ++i) {
        Seed* s = &g.seeds[i];
        if (s->live) continue;
        s->live = 1;
        s->age = 0;
        s->x = rng_range(FIELD_LEFT + 16.0f, FIELD_RIGHT - 16.0f);
        s->y = rng_range(FIELD_TOP + 16.0f, FIELD_BOTTOM - 16.0f);
        s->phase = rng_range(0.0f, 2.0f * PI);
        return;
    }
}

static void update_seeds(void) {
    int live = 0;
    for (int i = 0; i < MAX_SEEDS; ++i) {
        Seed* s = &g.seeds[i];
        if (!s->live) continue;
        if (++s->age > SEED_LIFE) {
            s->live = 0;
            burst(s->x, s->y, RGB(60, 80, 40), 4, 0.6f);
            continue;
        }
        s->y += 0.15f * fsin(s->phase + (float)s->age * 0.05f);
        if (g.lives && distance2(s->x, s->y, g.moth.x, g.moth.y) < 13.0f * 13.0f) {
            s->live = 0;
            /* A seed caught while chain_left still runs extends the chain: the first gives 10
               points, the third 30, and the fifth and later ones 50. */
            g.chain = g.chain_left > 0 ? g.chain + 1 : 1;
            g.chain_left = CHAIN_FRAMES;
            g.score += 10u * (u32)(g.chain > 5 ? 5 : g.chain);
            sound_effect(FX_SEED, g.chain);
            burst(s->x, s->y, RGB(200, 255, 120), 14, 2.2f);
            continue;
        }
        ++live;
    }
    /* Two seeds at level 1, three from level 2, up to five from level 6. While some are missing,
       each frame has a 1 in 40 chance of adding one. */
    int wanted = 2 + level() / 2;
    if (wanted > MAX_SEEDS) wanted = MAX_SEEDS;
    if (live < wanted && rng_below(40) == 0) spawn_seed();
    if (g.chain_left > 0) --g.chain_left;
}

/* Thornbugs come in from the side of the mere farthest from the moth. */
static void spawn_bug(Bug* bug) {
    bug->live = 1;
    bug->age = 0;
    bug->b.x = g.moth.x < SCREEN_W / 2 ? FIELD_RIGHT - 20.0f : FIELD_LEFT + 20.0f;
    bug->b.y = rng_range(FIELD_TOP + 10.0f, FIELD_BOTTOM - 10.0f);
    float angle = rng_range(0.0f, 2.0f * PI);
    bug->b.vx = fcos(angle);
    bug->b.vy = fsin(angle);
}

static void sting(void) {
    --g.lives;
    /* Set at once, so a second bug touching the moth in the same update can't take another life. */
    g.safe = SAFE_FRAMES;
    g.shake = 12;
    g.chain = g.chain_left = 0;
    sound_effect(FX_HIT, 0);
    burst(g.moth.x, g.moth.y, RGB(255, 90, 120), 24, 3.0f);
    if (g.lives == 0) {
        g.over_in = 90;
        sound_effect(FX_GAMEOVER, 0);
    }
}

static void update_bugs(void) {
    /* One more bug per 50 points, so 3 at 120 points, up to MAX_BUGS. Bugs stay until play_start
       clears them. */
    int wanted = 1 + (int)(g.score / 50u);
    if (wanted > MAX_BUGS) wanted = MAX_BUGS;
    float speed = 0.7f + 0.1f * (float)level();
    for (int i = 0; i < MAX_BUGS; ++i) {
        Bug* bug = &g.bugs[i];
        if (!bug->live) {
            if (i < wanted && rng_below(90) == 0) spawn_bug(bug);
            continue;
        }
        ++bug->age;
        Body* b = &bug->b;
        /* Drift, lean toward the moth a little, keep to the bug's speed. */
        float dx = g.moth.x - b->x, dy = g.moth.y - b->y;
        /* The small addition keeps the divisions below from dividing by zero when the bug is
           exactly on the moth. */
        float d = fsqrt(dx * dx + dy * dy) + 0.001f;
        b->vx += 0.012f * dx / d;
        b->vy += 0.012f * dy / d;
        float v = fsqrt(b->vx * b->vx + b->vy * b->vy) + 0.001f;
        b->vx *= speed / v;
        b->vy *= speed / v;
        b->x += b->vx;
        b->y += b->vy;
        /* Tested before clamping, which would hide that the bug had gone past the edge. */
        if (b->x < FIELD_LEFT || b->x > FIELD_RIGHT) b->vx = -b->vx;
        if (b->y < FIELD_TOP || b->y > FIELD_BOTTOM) b->vy = -b->vy;
        b->x = clampf(b->x, FIELD_LEFT, FIELD_RIGHT);
        b->y = clampf(b->y, FIELD_TOP, FIELD_BOTTOM);
        if (bug->age > BUG_ARRIVAL && g.lives && !g.safe &&
            distance2(b->x, b->y, g.moth.x, g.moth.y) < 9.0f * 9.0f)
            sting();
    }
}

static void update_sparks(void) {
    for (int i = 0; i < MAX_SPARKS; ++i) {
        Spark* s = &g.sparks[i];
        if (!s->life) continue;
        --s->life;
        s->b.x += s->b.vx;
        s->b.y += s->b.vy;
        s->b.vx *= 0.94f;
        s->b.vy = s->b.vy * 0.94f + 0.03f;
    }
}

/* A dash throws the moth forward along its flight, or the way it faces when
   it hovers; it can be used again after DASH_FRAMES. */
static void dash(void) {
    Body* m = &g.moth;
    float speed = fsqrt(m->vx * m->vx + m->vy * m->vy);
    /* A nearly still moth has no useful direction of flight, and dividing by its speed could
       divide by zero. */
    float dx = speed > 0.3f ? m->vx / speed : (g.facing_left ? -1.0f : 1.0f);
    float dy = speed > 0.3f ? m->vy / speed : 0.0f;
    m->vx += dx * DASH_SPEED;
    m->vy += dy * DASH_SPEED;
    g.dash_cool = DASH_FRAMES;
    sound_effect(FX_DASH, 0);
    burst(m->x - dx * 6.0f, m->y - dy * 6.0f, RGB(200, 190, 255), 10, 1.2f);
}

void play_update(u32 buttons, u32 pressed) {
    ++g.frames;
    if (g.dash_cool) --g.dash_cool;
    if (g.lives) {
        /* Dashing comes before steering, so the added speed already moves the moth in this frame. */
        if ((pressed & KIT_BUTTON_A) && !g.dash_cool) dash();
        steer_moth(buttons);
    } else {
        g.moth.y += 1.2f; /* the stung moth drops to the water */
        /* Over the 90 frames set by sting the moth falls 108 pixels, and then play_over reports
           the end. */
        if (g.over_in) --g.over_in;
    }
    if (g.safe) --g.safe;
    if (g.shake) --g.shake;
    update_seeds();
    update_bugs();
    update_sparks();
}

void play_draw(void) {
    gfx_copy(field_picture);
    /* One offset of -2 to 2 is shared by everything but the background, so things keep their
       places relative to each other. */
    int ox = g.shake ? (int)rng_below(5) - 2 : 0;
    int oy = g.shake ? (int)rng_below(5) - 2 : 0;
    for (int i = 0; i < MAX_SEEDS; ++i) {
        const Seed* s = &g.seeds[i];
        /* In its last 90 frames a seed blinks, four frames on and four off, to show that it is
           about to go. */
        if (!s->live || (s->age > SEED_LIFE - 90 && (s->age & 4))) continue;
        int r = 9 + (int)(3.0f * fsin(s->phase + (float)s->age * 0.15f));
        gfx_glow((int)s->x + ox, (int)s->y + oy, r, RGB(150, 220, 70));
        gfx_fill((int)s->x - 1 + ox, (int)s->y - 1 + oy, 3, 3, RGB(250, 255, 210));
    }
    for (int i = 0; i < MAX_BUGS; ++i) {
        const Bug* bug = &g.bugs[i];
        if (!bug->live || (bug->age < BUG_ARRIVAL && (bug->age & 4))) continue;
        gfx_sprite(&thornbug_sprites[(g.frames >> 3) & 1], (int)bug->b.x - 6 + ox, (int)bug->b.y - 6 + oy,
                   bug->b.vx < 0.0f);
    }
    /* The moth blinks while it can't be stung. Lives is tested too because the last sting also
       sets safe, and the falling moth is drawn steadily. */
    if (g.moth.y < SCREEN_H + 8 && !(g.safe && g.lives && (g.frames & 4))) {
        int mx = (int)g.moth.x + ox, my = (int)g.moth.y + oy;
        /* The wider glow lasts for the first 15 frames of a dash. */
        gfx_glow(mx, my, g.dash_cool > DASH_FRAMES - 15 ? 20 : 14, RGB(70, 60, 40));
        float speed = fsqrt(g.moth.vx * g.moth.vx + g.moth.vy * g.moth.vy);
        int beat = (g.frames * (4 + (int)(speed * 3.0f)) / 16) & 1;
        gfx_sprite(&moth_sprites[beat], mx - 8, my - 6, g.facing_left);
    }
    for (int i = 0; i < MAX_SPARKS; ++i) {
        const Spark* s = &g.sparks[i];
        if (s->life) gfx_glow((int)s->b.x + ox, (int)s->b.y + oy, s->life > 20 ? 3 : 2, s->colour);
    }
}

void play_draw_status(u32 high_score) {
    char number[12];
    char hearts[4] = {0, 0, 0, 0};
    for (int i = 0; i < g.lives && i < 3; ++i) hearts[i] = 127;
    gfx_shade(0, 0, SCREEN_W, 14);
    gfx_text(4, 3, "SCORE", RGB(170, 170, 220), 1);
    gfx_text(46, 3, format_number(number, g.score, 5), RGB(255, 255, 255), 1);
    gfx_text(140, 3, hearts, RGB(255, 110, 150), 1);
    if (g.chain > 1 && g.chain_left > 0) {
        gfx_text(176, 3, "X", RGB(200, 255, 120), 1);
        gfx_text(183, 3, format_number(number, (u32)(g.chain > 5 ? 5 : g.chain), 1), RGB(200, 255, 120), 1);
    }
    gfx_text(232, 3, "HI", RGB(170, 170, 220), 1);
    /* Shows the running score as soon as it beats the record, before the end of the game stores
       it. */
    gfx_text(253, 3, format_number(number, high_score > g.score ? high_score : g.score, 5), RGB(255, 230, 140), 1);
}
