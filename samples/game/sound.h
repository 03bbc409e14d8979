/* The game's sound: two music voices (a square-wave lead and a triangle
   bass) and two effect voices, synthesised here and handed to the kit
   once per frame. */
#ifndef MOTHMERE_SOUND_H
#define MOTHMERE_SOUND_H

enum Tune { TUNE_NONE, TUNE_TITLE, TUNE_PLAY };

enum Effect {
    FX_SEED,     /* a glowseed caught; pitch rises with the chain */
    FX_HIT,      /* a thornbug stung the moth */
    FX_START,    /* a new game */
    FX_GAMEOVER,
    FX_PAUSE,
    FX_DASH,     /* the moth's dash */
};

void sound_tune(enum Tune tune);
void sound_effect(enum Effect effect, int chain);
/* Advances the music and effects by one frame and sends that frame's
   samples (1/60 s at 22050 Hz). */
void sound_frame(void);

#endif
