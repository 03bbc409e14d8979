/* One game on the mere: Lumo the moth catches glowseeds for points while
   thornbugs roam the water; three stings end the game. */
#ifndef MOTHMERE_PLAY_H
#define MOTHMERE_PLAY_H

#include "sys.h"

void play_start(void);
/* Advances the game by one frame with the buttons and stick held now and
   the buttons pressed since the last frame (A dashes). */
void play_update(u32 buttons, u32 pressed);
void play_draw(void);
/* The top line: score, lives and the best score so far. */
void play_draw_status(u32 high_score);
u32 play_score(void);
/* Non-zero once the last life is gone and the moth's fall has played out. */
int play_over(void);

#endif
