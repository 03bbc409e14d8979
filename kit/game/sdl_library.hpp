#pragma once
// SDL2 on Linux, loaded at run time: the game builds against the headers in
// third_party/sdl2 and links no SDL2, so building needs no SDL2 package, and a
// player without the library is told so in one line instead of the dynamic
// loader refusing to start the program.
#ifndef SDL_MAIN_HANDLED
#define SDL_MAIN_HANDLED // the game has its own main and calls setMainReady
#endif
#include <SDL2/SDL.h>
#include <SDL2/SDL_vulkan.h>

#include <string>

namespace dm::game {

/// The SDL2 functions the game calls, each typed from its declaration in the
/// headers and found by its SDL_ name in the library. All are set once loaded.
struct SdlLibrary {
    decltype(&SDL_SetMainReady) setMainReady = nullptr;
    decltype(&SDL_InitSubSystem) initSubSystem = nullptr;
    decltype(&SDL_QuitSubSystem) quitSubSystem = nullptr;
    decltype(&SDL_GetError) getError = nullptr;
    // Window and keys.
    decltype(&SDL_GetCurrentVideoDriver) getCurrentVideoDriver = nullptr;
    decltype(&SDL_CreateWindow) createWindow = nullptr;
    decltype(&SDL_DestroyWindow) destroyWindow = nullptr;
    decltype(&SDL_GetWindowFlags) getWindowFlags = nullptr;
    decltype(&SDL_SetWindowFullscreen) setWindowFullscreen = nullptr;
    decltype(&SDL_PollEvent) pollEvent = nullptr;
    decltype(&SDL_Vulkan_GetInstanceExtensions) vulkanGetInstanceExtensions = nullptr;
    decltype(&SDL_Vulkan_CreateSurface) vulkanCreateSurface = nullptr;
    decltype(&SDL_Vulkan_GetDrawableSize) vulkanGetDrawableSize = nullptr;
    // Sound.
    decltype(&SDL_GetCurrentAudioDriver) getCurrentAudioDriver = nullptr;
    decltype(&SDL_OpenAudioDevice) openAudioDevice = nullptr;
    decltype(&SDL_PauseAudioDevice) pauseAudioDevice = nullptr;
    decltype(&SDL_QueueAudio) queueAudio = nullptr;
    decltype(&SDL_GetQueuedAudioSize) getQueuedAudioSize = nullptr;
    decltype(&SDL_CloseAudioDevice) closeAudioDevice = nullptr;
    // Game controllers.
    decltype(&SDL_SetHint) setHint = nullptr;
    decltype(&SDL_NumJoysticks) numJoysticks = nullptr;
    decltype(&SDL_JoystickEventState) joystickEventState = nullptr;
    decltype(&SDL_IsGameController) isGameController = nullptr;
    decltype(&SDL_GameControllerEventState) gameControllerEventState = nullptr;
    decltype(&SDL_GameControllerUpdate) gameControllerUpdate = nullptr;
    decltype(&SDL_GameControllerOpen) gameControllerOpen = nullptr;
    decltype(&SDL_GameControllerClose) gameControllerClose = nullptr;
    decltype(&SDL_GameControllerGetAttached) gameControllerGetAttached = nullptr;
    decltype(&SDL_GameControllerName) gameControllerName = nullptr;
    decltype(&SDL_GameControllerGetButton) gameControllerGetButton = nullptr;
    decltype(&SDL_GameControllerGetAxis) gameControllerGetAxis = nullptr;
    decltype(&SDL_JoystickGetDeviceInstanceID) joystickGetDeviceInstanceId = nullptr;
    decltype(&SDL_GameControllerFromInstanceID) gameControllerFromInstanceId = nullptr;
};

/// SDL2's run-time library: "libSDL2-2.0.so.0" (Debian libsdl2-2.0-0).
const char* defaultSdlLibrary();

/// Opens the library `name` and looks up every function of SdlLibrary in it.
/// The library stays loaded for the rest of the process: SDL's threads and
/// handlers must not outlive its code. Throws std::runtime_error with one line,
/// "SDL2 could not be loaded (<name>): <the dynamic loader's reason>", when the
/// library is missing or lacks one of the functions.
SdlLibrary loadSdlLibrary(const std::string& name);

/// The process's SDL2, loaded from defaultSdlLibrary() by the first call. Throws
/// as loadSdlLibrary does; a later call tries again.
const SdlLibrary& sdl();

} // namespace dm::game
