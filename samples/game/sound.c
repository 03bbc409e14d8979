/*
 * Makes one frame of sound at a time from four simple oscillators. sound_tune and sound_effect
 * only set up state; sound_frame steps the two tracks when a step is due, lets update_voices apply
 * fade and sweep, then mixes the voices and hands the samples to the kit. It has to run once per
 * frame, since tune speed, fades and sweeps are all counted in calls.
 */
#include "sound.h"

#include "lib.h"

/* Phase step per hertz: a whole turn of the 32-bit phase, 2^32, in
   KIT_AUDIO_RATE samples. Written out, as the boot file was built with it
   (GCC's own division rounds to the float next to it); the assertion keeps
   it to the rate. */
#define STEP_PER_HZ 194783.18f
_Static_assert((int)STEP_PER_HZ == (int)(4294967296.0f / KIT_AUDIO_RATE), "STEP_PER_HZ follows KIT_AUDIO_RATE");

enum Wave { WAVE_PULSE, WAVE_SQUARE, WAVE_TRIANGLE, WAVE_NOISE };

typedef struct {
    enum Wave wave;
    u32 phase, step;
    float hz, sweep;      /* sweep multiplies hz once per frame */
    float level, fade;    /* level 0..1, fade taken off once per frame */
    u32 noise;
} Voice;

/* The tune uses LEAD and BASS and the effects use FX1 and FX2, so an effect can cut off an earlier
   effect but not the music. */
enum { LEAD, BASS, FX1, FX2, VOICES };
static Voice voices[VOICES];

/* A tune track: (MIDI note or 0 for a rest, length in steps) pairs. */
typedef struct {
    const u8* notes;
    int count;
    int at, left;
} Track;

/* Lead and bass of a tune need the same total length, 48 steps here and 64 in the play tune, or
   they would drift apart as they loop. */
static const u8 title_lead[] = {
    76, 2, 81, 2, 79, 1, 76, 1, 74, 2, 76, 2, 72, 2, 71, 2, 72, 1, 74, 1, 76, 2, 69, 6,
    72, 2, 76, 2, 74, 1, 72, 1, 71, 2, 67, 2, 71, 2, 72, 2, 71, 1, 69, 1, 67, 2, 69, 4, 0, 2,
};
static const u8 title_bass[] = {
    45, 2, 52, 2, 57, 2, 41, 2, 48, 2, 53, 2, 43, 2, 50, 2, 55, 2, 45, 2, 52, 2, 57, 2,
    48, 2, 55, 2, 60, 2, 43, 2, 50, 2, 55, 2, 40, 2, 47, 2, 52, 2, 45, 2, 52, 2, 57, 2,
};
static const u8 play_lead[] = {
    74, 1, 77, 1, 81, 2, 79, 1, 77, 1, 76, 2, 74, 1, 76, 1, 77, 1, 79, 1, 81, 4,
    84, 2, 81, 1, 79, 1, 77, 2, 76, 2, 74, 6, 0, 2,
    77, 1, 79, 1, 81, 2, 84, 1, 81, 1, 79, 2, 77, 1, 76, 1, 74, 1, 76, 1, 77, 4,
    76, 2, 74, 1, 72, 1, 74, 2, 69, 2, 74, 6, 0, 2,
};
static const u8 play_bass_roots[] = {38, 41, 36, 38, 41, 34, 36, 38};

static u8 play_bass[8 * 8 * 2];
static Track lead_track, bass_track;
static int step_frames, step_countdown;
static enum Tune current = TUNE_NONE;

static float note_hz(int note) {
    static const float octave4[12] = {261.63f, 277.18f, 293.66f, 311.13f, 329.63f, 349.23f,
                                      369.99f, 392.00f, 415.30f, 440.00f, 466.16f, 493.88f};
    /* The table holds MIDI notes 60 to 71. Note 45 is index 9 in octave 3: 440 Hz halved twice is
       110 Hz. */
    float hz = octave4[note % 12];
    for (int octave = note / 12; octave > 5; --octave) hz *= 2.0f;
    for (int octave = note / 12; octave < 5; ++octave) hz *= 0.5f;
    return hz;
}

static void start_voice(Voice* v, enum Wave wave, float hz, float level, float fade, float sweep) {
    v->wave = wave;
    v->hz = hz;
    v->level = level;
    v->fade = fade;
    v->sweep = sweep;
    /* The noise register would stay 0 for good if it started at 0. */
    if (!v->noise) v->noise = 0xACE1u;
}

static void play_track(Track* track, const u8* notes, int bytes) {
    track->notes = notes;
    track->count = bytes / 2;
    /* advance moves on before it reads, so its first call lands on note 0. */
    track->at = -1;
    track->left = 0;
}

void sound_tune(enum Tune tune) {
    if (tune == current) return;
    current = tune;
    voices[LEAD].level = voices[BASS].level = 0.0f;
    if (tune == TUNE_TITLE) {
        play_track(&lead_track, title_lead, sizeof title_lead);
        play_track(&bass_track, title_bass, sizeof title_bass);
        step_frames = 13;
    } else if (tune == TUNE_PLAY) {
        for (int bar = 0; bar < 8; ++bar) {
            for (int i = 0; i < 8; ++i) {
                /* Each bar alternates its root with the note an octave above: 38, 50, 38, 50. */
                play_bass[(bar * 8 + i) * 2] = (u8)(play_bass_roots[bar] + (i & 1 ? 12 : 0));
                play_bass[(bar * 8 + i) * 2 + 1] = 1;
            }
        }
        play_track(&lead_track, play_lead, sizeof play_lead);
        play_track(&bass_track, play_bass, sizeof play_bass);
        step_frames = 9;
    }
    /* Makes the next sound_frame play the first notes at once. */
    step_countdown = 0;
}

/* One step of a track: a new note starts when the previous one has run out. */
static void advance(Track* track, Voice* v, enum Wave wave, float level) {
    if (--track->left > 0) return;
    track->at = (track->at + 1) % track->count;
    int note = track->notes[track->at * 2];
    track->left = track->notes[track->at * 2 + 1];
    if (note == 0) {
        v->level = 0.0f;
        return;
    }
    /* The fade takes away half the level over the note's length: 2 steps of 13 frames fall from
       0.22 to 0.11. Lengths in the tables must be at least 1, as they divide here. */
    start_voice(v, wave, note_hz(note), level, level / (float)(step_frames * track->left * 2), 1.0f);
}

void sound_effect(enum Effect effect, int chain) {
    switch (effect) {
    case FX_SEED:
        /* Each link of the chain raises the pitch, from 739 Hz at 1 to 1294 Hz at 8 and beyond. */
        start_voice(&voices[FX1], WAVE_SQUARE, 660.0f * (1.0f + 0.12f * (float)(chain > 8 ? 8 : chain)), 0.55f,
                    0.05f, 1.045f);
        break;
    case FX_HIT:
        start_voice(&voices[FX1], WAVE_PULSE, 240.0f, 0.7f, 0.03f, 0.96f);
        start_voice(&voices[FX2], WAVE_NOISE, 3000.0f, 0.6f, 0.03f, 0.98f);
        break;
    case FX_START:
        start_voice(&voices[FX1], WAVE_SQUARE, 392.0f, 0.5f, 0.02f, 1.03f);
        break;
    case FX_GAMEOVER:
        start_voice(&voices[FX1], WAVE_TRIANGLE, 523.0f, 0.9f, 0.009f, 0.985f);
        break;
    case FX_PAUSE:
        start_voice(&voices[FX2], WAVE_PULSE, 1320.0f, 0.35f, 0.06f, 1.0f);
        break;
    case FX_DASH:
        start_voice(&voices[FX2], WAVE_NOISE, 7000.0f, 0.3f, 0.03f, 0.88f);
        break;
    }
}

static void update_voices(void) {
    for (int i = 0; i < VOICES; ++i) {
        Voice* v = &voices[i];
        v->level = v->level > v->fade ? v->level - v->fade : 0.0f;
        /* The upper bound also keeps hz times STEP_PER_HZ, about 1.56 billion at most, inside a
           signed 32-bit value. */
        v->hz = clampf(v->hz * v->sweep, 20.0f, 8000.0f);
        v->step = (u32)(s32)(v->hz * STEP_PER_HZ);
    }
}

static s32 sample_of(Voice* v) {
    u32 before = v->phase;
    v->phase += v->step;
    switch (v->wave) {
    case WAVE_PULSE:
        return v->phase < 0x40000000u ? 32767 : -32767;
    case WAVE_SQUARE:
        return v->phase < 0x80000000u ? 32767 : -32767;
    case WAVE_TRIANGLE: {
        s32 t = (s32)(v->phase >> 16);
        return t < 32768 ? t * 2 - 32767 : (65535 - t) * 2 - 32767;
    }
    case WAVE_NOISE:
        /* The phase wraps once per cycle and only then does the register shift, so hz sets how
           coarse the noise is. */
        if (v->phase < before) v->noise = (v->noise >> 1) ^ (-(v->noise & 1u) & 0xB400u);
        return v->noise & 1u ? 32767 : -32767;
    }
    return 0;
}

void sound_frame(void) {
    static s16 buffer[400];
    static u32 frames;
    if (current != TUNE_NONE && --step_countdown <= 0) {
        step_countdown = step_frames;
        advance(&lead_track, &voices[LEAD], WAVE_PULSE, 0.22f);
        advance(&bass_track, &voices[BASS], WAVE_TRIANGLE, 0.45f);
    }
    update_voices();
    /* 22050 / 60 = 367.5: odd frames carry the extra sample. */
    u32 count = KIT_AUDIO_RATE / 60 + (frames++ & 1u);
    s32 gain[VOICES];
    for (int i = 0; i < VOICES; ++i) gain[i] = (s32)(voices[i].level * 2048.0f); /* 0..2048 */
    for (u32 n = 0; n < count; ++n) {
        s32 mixed = 0;
        for (int i = 0; i < VOICES; ++i) {
            /* Sample times gain, shifted by 13, gives at most 8191 per voice, so four at full
               level reach 32764 and still fit 16 bits. A silent voice is skipped and its phase
               stands still. */
            if (gain[i]) mixed += (sample_of(&voices[i]) * gain[i]) >> 13;
        }
        buffer[n] = (s16)(mixed > 32767 ? 32767 : mixed < -32767 ? -32767 : mixed);
    }
    sys_audio(buffer, count);
}
