/*
 * Keeps each character as constant text grids, one string per pixel row. A letter's position in
 * the key string is also the position of its colour in the colour table; a dot is in neither key
 * string, so it has no colour. Each Sprite ties width, height, keys, colours and rows together.
 * Both frames of a character share all but the rows, so they can be swapped by index alone.
 */
#include "sprites.h"

/* Must stay in step with moth_colours: 'o', the sixth key, goes with RGB(250, 200, 80), the sixth
   colour. */
static const char moth_keys[] = "abBWwo";
static const u16 moth_colours[] = {
    RGB(120, 90, 70), RGB(150, 110, 80), RGB(222, 196, 150), RGB(236, 222, 250), RGB(170, 140, 200), RGB(250, 200, 80),
};

static const char* const moth_open[] = {
    "...a........a...",
    "....a......a....",
    ".....a.bb.a.....",
    ".WWW..bBBb..WWW.",
    "WwwWW.bBBb.WWwwW",
    "WwowWWbBBbWWwowW",
    "WwwwWWbBBbWWwwwW",
    ".WWWWWbBBbWWWWW.",
    "..wWWWbBBbWWWw..",
    "..wwWW.bb.WWww..",
    "...ww..bb..ww...",
    "................",
};

static const char* const moth_closed[] = {
    "................",
    "....a......a....",
    ".....a.bb.a.....",
    "......bBBb......",
    "...WWWbBBbWWW...",
    "..WwoWbBBbWowW..",
    "..WwwWbBBbWwwW..",
    "...WWWbBBbWWW...",
    "....wWbBBbWw....",
    ".....w.bb.w.....",
    ".......bb.......",
    "................",
};

/* The 16 and 12 must match the grids by hand, since a pointer to rows carries no size. */
const Sprite moth_sprites[2] = {
    {16, 12, moth_keys, moth_colours, moth_open},
    {16, 12, moth_keys, moth_colours, moth_closed},
};

static const char bug_keys[] = "kKrs";
static const u16 bug_colours[] = {RGB(30, 56, 40), RGB(80, 130, 90), RGB(255, 70, 60), RGB(150, 120, 170)};

static const char* const bug_step_a[] = {
    ".s...ss...s.",
    "..s.kkkk.s..",
    "...kKKkkk...",
    "s.kKkkkkkk.s",
    ".skkrkkrkks.",
    "..kkkkkkkk..",
    "..kkkkkkkk..",
    ".skkkkkkkks.",
    "s.kkkkkkkk.s",
    "...kkkkkk...",
    "..s.kkkk.s..",
    ".s...ss...s.",
};

static const char* const bug_step_b[] = {
    "s....ss....s",
    ".s..kkkk..s.",
    "...kKKkkk...",
    ".skKkkkkkks.",
    "..kkrkkrkk..",
    "sskkkkkkkkss",
    "..kkkkkkkk..",
    "..kkkkkkkk..",
    ".skkkkkkkks.",
    "...kkkkkk...",
    ".s..kkkk..s.",
    "s....ss....s",
};

const Sprite thornbug_sprites[2] = {
    {12, 12, bug_keys, bug_colours, bug_step_a},
    {12, 12, bug_keys, bug_colours, bug_step_b},
};
