/* A gamepad for the game's tests, loaded into the game program with
   LD_PRELOAD: once the game has started SDL2's game controllers, a thread
   attaches one of SDL's virtual joysticks as a game controller, presses its
   Start and pushes its left stick right and up, then detaches it with both
   still held. SDL2 is the library the game loaded itself; this file links
   none. Each step is said on standard error ("virtual pad: ...").
   Environment:
     DM_VIRTUAL_PAD_KEEP=1   keep the pad attached, nothing pressed
                             (for a picture of the game with a pad) */
#include <SDL2/SDL.h>

#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void say(const char* text) { fprintf(stderr, "virtual pad: %s\n", text); }

#define FIND(name) typeof(&name) p_##name = (typeof(&name))dlsym(sdl, #name)

static void* drive(void* unused) {
    (void)unused;
    void* sdl = NULL;
    for (int i = 0; i < 6000 && sdl == NULL; ++i) { /* up to a minute for the game to load SDL2 */
        sdl = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
        if (sdl == NULL) usleep(10000);
    }
    if (sdl == NULL) {
        say("the game never loaded SDL2");
        return NULL;
    }
    FIND(SDL_WasInit);
    FIND(SDL_JoystickAttachVirtualEx);
    FIND(SDL_JoystickOpen);
    FIND(SDL_JoystickSetVirtualButton);
    FIND(SDL_JoystickSetVirtualAxis);
    FIND(SDL_JoystickDetachVirtual);
    FIND(SDL_GetError);
    int started = 0;
    for (int i = 0; i < 6000 && !started; ++i) {
        started = p_SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0;
        if (!started) usleep(10000);
    }
    if (!started) {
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
    const int index = p_SDL_JoystickAttachVirtualEx(&desc);
    SDL_Joystick* pad = index < 0 ? NULL : p_SDL_JoystickOpen(index);
    if (pad == NULL) {
        fprintf(stderr, "virtual pad: cannot attach: %s\n", p_SDL_GetError());
        return NULL;
    }
    say("attached");
    if (getenv("DM_VIRTUAL_PAD_KEEP") != NULL) return NULL;
    sleep(1);
    /* A virtual game controller's buttons and axes come in SDL's own order. */
    p_SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_START, SDL_PRESSED);
    p_SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    p_SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    say("start and stick held");
    sleep(1);
    p_SDL_JoystickDetachVirtual(index);
    say("detached");
    return NULL;
}

__attribute__((constructor)) static void start(void) {
    pthread_t thread;
    if (pthread_create(&thread, NULL, drive, NULL) == 0) pthread_detach(thread);
}
