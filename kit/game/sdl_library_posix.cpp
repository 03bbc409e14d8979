/*
 * Opens the SDL2 shared library at run time and fills a table of function pointers from it,
 * through which the rest of the program can call SDL2. A load gives a complete table or throws:
 * the first missing symbol ends it, and the library is closed again. After a successful load the
 * library stays open, because the pointers lead into its code. sdl() loads the default library on
 * its first call and returns that same table from then on.
 */
#include "game/sdl_library.hpp"

#include <dlfcn.h>

#include <memory>
#include <stdexcept>

namespace dm::game {
namespace {

/// The library while its functions are looked up: closed again if one is missing.
struct Closer {
    // unique_ptr calls this only for a handle that is not null, so a failed dlopen closes nothing.
    void operator()(void* library) const { dlclose(library); }
};
using LibraryHandle = std::unique_ptr<void, Closer>;

// Call it straight after the failed dlopen or dlsym: dlerror reports the latest failure and clears
// it. The text is copied into the exception before unwinding reaches dlclose, which could replace
// it.
std::runtime_error loadError(const std::string& name) {
    const char* why = dlerror();
    return std::runtime_error("SDL2 could not be loaded (" + name + "): " + (why != nullptr ? why : "no reason given"));
}

/// Sets `function` to the library's `symbol`; throws when the library has none.
template <typename Function>
void bind(void* library, const char* symbol, Function& function, const std::string& name) {
    dlerror(); // a stale message must not stand in for this lookup's
    // The table's field decides the type the address is cast to, so its declaration must match the
    // SDL2 function's signature.
    function = reinterpret_cast<Function>(dlsym(library, symbol));
    if (function == nullptr) throw loadError(name);
}

// Each symbol here is required, so an SDL2 that lacks one is refused as a whole.
void bindAll(void* library, SdlLibrary& table, const std::string& name) {
    bind(library, "SDL_SetMainReady", table.setMainReady, name);
    bind(library, "SDL_InitSubSystem", table.initSubSystem, name);
    bind(library, "SDL_QuitSubSystem", table.quitSubSystem, name);
    bind(library, "SDL_GetError", table.getError, name);
    bind(library, "SDL_GetCurrentVideoDriver", table.getCurrentVideoDriver, name);
    bind(library, "SDL_CreateWindow", table.createWindow, name);
    bind(library, "SDL_DestroyWindow", table.destroyWindow, name);
    bind(library, "SDL_GetWindowFlags", table.getWindowFlags, name);
    bind(library, "SDL_SetWindowFullscreen", table.setWindowFullscreen, name);
    bind(library, "SDL_PollEvent", table.pollEvent, name);
    bind(library, "SDL_Vulkan_GetInstanceExtensions", table.vulkanGetInstanceExtensions, name);
    bind(library, "SDL_Vulkan_CreateSurface", table.vulkanCreateSurface, name);
    bind(library, "SDL_Vulkan_GetDrawableSize", table.vulkanGetDrawableSize, name);
    bind(library, "SDL_GetCurrentAudioDriver", table.getCurrentAudioDriver, name);
    bind(library, "SDL_OpenAudioDevice", table.openAudioDevice, name);
    bind(library, "SDL_PauseAudioDevice", table.pauseAudioDevice, name);
    bind(library, "SDL_QueueAudio", table.queueAudio, name);
    bind(library, "SDL_GetQueuedAudioSize", table.getQueuedAudioSize, name);
    bind(library, "SDL_CloseAudioDevice", table.closeAudioDevice, name);
    bind(library, "SDL_SetHint", table.setHint, name);
    bind(library, "SDL_NumJoysticks", table.numJoysticks, name);
    bind(library, "SDL_JoystickEventState", table.joystickEventState, name);
    bind(library, "SDL_IsGameController", table.isGameController, name);
    bind(library, "SDL_GameControllerEventState", table.gameControllerEventState, name);
    bind(library, "SDL_GameControllerUpdate", table.gameControllerUpdate, name);
    bind(library, "SDL_GameControllerOpen", table.gameControllerOpen, name);
    bind(library, "SDL_GameControllerClose", table.gameControllerClose, name);
    bind(library, "SDL_GameControllerGetAttached", table.gameControllerGetAttached, name);
    bind(library, "SDL_GameControllerName", table.gameControllerName, name);
    bind(library, "SDL_GameControllerGetButton", table.gameControllerGetButton, name);
    bind(library, "SDL_GameControllerGetAxis", table.gameControllerGetAxis, name);
    bind(library, "SDL_JoystickGetDeviceInstanceID", table.joystickGetDeviceInstanceId, name);
    bind(library, "SDL_GameControllerFromInstanceID", table.gameControllerFromInstanceId, name);
}

} // namespace

const char* defaultSdlLibrary() { return "libSDL2-2.0.so.0"; }

SdlLibrary loadSdlLibrary(const std::string& name) {
    // RTLD_NOW resolves the library's own undefined symbols here, so a broken dependency fails now
    // and not in a later call. RTLD_LOCAL keeps its symbols out of the lookups of libraries loaded
    // afterwards.
    LibraryHandle library(dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (library == nullptr) throw loadError(name);
    SdlLibrary table;
    bindAll(library.get(), table, name);
    library.release(); // loaded for good: the functions point into it
    return table;
}

const SdlLibrary& sdl() {
    // Initialised once, even when several threads call first. If loading throws, the next call
    // tries again.
    static const SdlLibrary loaded = [] {
        // The hint is set before a caller gets the table, since SDL2 reads it when it initialises.
        SdlLibrary library = loadSdlLibrary(defaultSdlLibrary());
        // SIGINT and SIGTERM are the game's (stop_request.hpp): SDL2 would
        // turn them into a quit event, which only a window's loop reads.
        library.setHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        return library;
    }();
    return loaded;
}

} // namespace dm::game
