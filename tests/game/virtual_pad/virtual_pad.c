/* A gamepad for the game's tests, loaded into the game program with
   LD_PRELOAD: once the game has started SDL2's game controllers and looked
   for pads, a thread attaches one of SDL's virtual joysticks as a game
   controller. The pad then counts the game's reads of it (SDL calls the
   virtual joystick's Update at each one): after kIdleReads it presses Start
   and pushes its left stick right and up, and after kHeldReads more it is
   detached with both still held. Counting reads instead of seconds keeps the
   steps apart however slowly a loaded machine runs the game. SDL2 is the
   library the game loaded itself; this file links none. Each step is said on
   standard error ("virtual pad: ...") before it happens, so that the game's
   own line about it always comes after.
   Environment:
     DM_VIRTUAL_PAD_KEEP=1   keep the pad attached, nothing pressed
                             (for a picture of the game with a pad)
     DM_VIRTUAL_PAD_SECOND=1 first attach another pad that holds nothing
                             and stays, so that the pad that presses is the
                             game's second pad */
#include <SDL2/SDL.h>

#include <dlfcn.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { kIdleReads = 30, kHeldReads = 30 };

static void say(const char* text) { fprintf(stderr, "virtual pad: %s\n", text); }

#define FIND(name) typeof(&name) p_##name = (typeof(&name))dlsym(sdl, #name)

static typeof(&SDL_JoystickSetVirtualButton) set_button;
static typeof(&SDL_JoystickSetVirtualAxis) set_axis;
static SDL_Joystick* _Atomic pad;
static int reads;
static atomic_int done_holding;

/* Called on the game's thread, inside its read of the pads. */
static void SDLCALL on_read(void* unused) {
    (void)unused;
    SDL_Joystick* joystick = atomic_load(&pad);
    if (joystick == NULL || atomic_load(&done_holding)) return;
    ++reads;
    if (reads == kIdleReads) {
        say("start and stick held");
        /* A virtual game controller's buttons and axes come in SDL's own order. */
        set_button(joystick, SDL_CONTROLLER_BUTTON_START, SDL_PRESSED);
        set_axis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
        set_axis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    } else if (reads == kIdleReads + kHeldReads) {
        atomic_store(&done_holding, 1);
    }
}

/* Waits up to a minute for a condition, looking every 10 ms. */
#define WAIT_FOR(condition) \
    for (int i_ = 0; i_ < 6000 && !(condition); ++i_) usleep(10000)

static void* drive(void* unused) {
    (void)unused;
    void* sdl = NULL;
    WAIT_FOR((sdl = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD)) != NULL);
    if (sdl == NULL) {
        say("the game never loaded SDL2");
        return NULL;
    }
    FIND(SDL_WasInit);
    FIND(SDL_GameControllerEventState);
    FIND(SDL_JoystickAttachVirtualEx);
    FIND(SDL_JoystickOpen);
    FIND(SDL_JoystickDetachVirtual);
    FIND(SDL_GetError);
    set_button = (typeof(set_button))dlsym(sdl, "SDL_JoystickSetVirtualButton");
    set_axis = (typeof(set_axis))dlsym(sdl, "SDL_JoystickSetVirtualAxis");
    /* The game turns the controllers' events off just before it looks for
       pads, so once they are off, the look follows at once. */
    WAIT_FOR(p_SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0 && p_SDL_GameControllerEventState(SDL_QUERY) == SDL_IGNORE);
    if (p_SDL_GameControllerEventState(SDL_QUERY) != SDL_IGNORE) {
        say("the game never started SDL2's game controllers");
        return NULL;
    }
    sleep(1); /* the game has looked for pads and found none */
    SDL_VirtualJoystickDesc desc;
    memset(&desc, 0, sizeof desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Duskmere Test Pad";
    const int keep = getenv("DM_VIRTUAL_PAD_KEEP") != NULL;
    if (getenv("DM_VIRTUAL_PAD_SECOND") != NULL) {
        SDL_VirtualJoystickDesc idle = desc;
        idle.name = "Duskmere Idle Pad";
        say("attaching an idle pad");
        const int first = p_SDL_JoystickAttachVirtualEx(&idle);
        if (first < 0 || p_SDL_JoystickOpen(first) == NULL) {
            fprintf(stderr, "virtual pad: cannot attach: %s\n", p_SDL_GetError());
            return NULL;
        }
        sleep(1); /* the game has taken it as its first pad */
    }
    if (!keep) desc.Update = on_read;
    say("attaching");
    const int index = p_SDL_JoystickAttachVirtualEx(&desc);
    SDL_Joystick* opened = index < 0 ? NULL : p_SDL_JoystickOpen(index);
    if (opened == NULL) {
        fprintf(stderr, "virtual pad: cannot attach: %s\n", p_SDL_GetError());
        return NULL;
    }
    if (keep) return NULL;
    atomic_store(&pad, opened); /* from here on, the game's reads count */
    WAIT_FOR(atomic_load(&done_holding));
    say("detaching");
    p_SDL_JoystickDetachVirtual(index);
    return NULL;
}

__attribute__((constructor)) static void start(void) {
    pthread_t thread;
    if (pthread_create(&thread, NULL, drive, NULL) == 0) pthread_detach(thread);
}
