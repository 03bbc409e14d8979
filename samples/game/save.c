/*
 * Keeps the high score as one fixed-size record with a tag, a version and a check value worked out
 * from the score and version. Loading takes the score only when all of them agree.
 */
#include "save.h"

#include "lib.h"

#define SAVE_NAME "mothmere.sav"
#define SAVE_VERSION 1u

typedef struct {
    char magic[4]; /* "MMHI" */
    u32 version;
    u32 high_score;
    u32 check;
} SaveData;

static u32 check_of(const SaveData* s) { return (s->high_score * 2654435761u) ^ 0x4D4F5448u ^ s->version; }

u32 save_load_high_score(void) {
    SaveData s;
    u32 got = sys_save_read(SAVE_NAME, &s, sizeof s);
    /* Tested before the size, so a failed read gives 0 without the message about damage. */
    if (got == KIT_FAILED) return 0;
    if (got != sizeof s || memcmp(s.magic, "MMHI", 4) != 0 || s.version != SAVE_VERSION || s.check != check_of(&s)) {
        say("mothmere: the high-score save is damaged; starting from 0");
        return 0;
    }
    return s.high_score;
}

int save_store_high_score(u32 score) {
    SaveData s;
    memcpy(s.magic, "MMHI", 4);
    s.version = SAVE_VERSION;
    s.high_score = score;
    /* Has to come after version and high_score are set, as both go into it. */
    s.check = check_of(&s);
    if (sys_save_write(SAVE_NAME, &s, sizeof s) != 0) {
        say("mothmere: could not write the high-score save");
        return 0;
    }
    return 1;
}
