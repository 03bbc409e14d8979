/* The high score, kept in the save "mothmere.sav" through the kit. */
#ifndef MOTHMERE_SAVE_H
#define MOTHMERE_SAVE_H

#include "sys.h"

/* The saved high score, or 0 when there is no save or it is damaged. */
u32 save_load_high_score(void);
/* Stores the high score; returns 0 when the kit could not write it. */
int save_store_high_score(u32 score);

#endif
