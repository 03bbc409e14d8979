/* The game's characters, drawn as text: Lumo the moth (two wing beats)
   and the thornbug (two leg steps). */
#ifndef MOTHMERE_SPRITES_H
#define MOTHMERE_SPRITES_H

#include "gfx.h"

extern const Sprite moth_sprites[2];
extern const Sprite thornbug_sprites[2];

#endif
