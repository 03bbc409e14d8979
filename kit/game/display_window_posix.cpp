// The game's window on Linux: SDL2, which also makes the Vulkan surface for
// whichever window system it runs on. SDL2 is reached only through the
// library loaded at run time (sdl_library.hpp).
#include "game/display_window.hpp"
#include "game/key_names.hpp"
#include "game/sdl_library.hpp"

#include <stdexcept>

namespace dm::game {
namespace {

/// The key's name (key_names.hpp), or empty for keys the game does not name.
std::string_view sdlKeyName(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return letterKeyName(key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return digitKeyName(key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return functionKeyName(1 + (key - SDLK_F1));
    switch (key) {
    case SDLK_RETURN: case SDLK_KP_ENTER: return keyName(Key::Enter);
    case SDLK_ESCAPE: return keyName(Key::Escape);
    case SDLK_SPACE: return keyName(Key::Space);
    case SDLK_TAB: return keyName(Key::Tab);
    case SDLK_BACKSPACE: return keyName(Key::Backspace);
    case SDLK_UP: return keyName(Key::Up);
    case SDLK_DOWN: return keyName(Key::Down);
    case SDLK_LEFT: return keyName(Key::Left);
    case SDLK_RIGHT: return keyName(Key::Right);
    case SDLK_LSHIFT: return keyName(Key::LShift);
    case SDLK_RSHIFT: return keyName(Key::RShift);
    case SDLK_LCTRL: return keyName(Key::LCtrl);
    case SDLK_RCTRL: return keyName(Key::RCtrl);
    case SDLK_LALT: return keyName(Key::LAlt);
    case SDLK_RALT: return keyName(Key::RAlt);
    default: return {};
    }
}

/// SDL's video subsystem, held while a window exists.
class SdlVideo {
public:
    explicit SdlVideo(const SdlLibrary& sdl) : sdl_(sdl) {
        sdl_.setMainReady();
        started_ = sdl_.initSubSystem(SDL_INIT_VIDEO) == 0;
    }
    ~SdlVideo() {
        if (started_) sdl_.quitSubSystem(SDL_INIT_VIDEO);
    }
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;
    bool started() const { return started_; }

private:
    const SdlLibrary& sdl_;
    bool started_ = false;
};

class SdlWindow final : public Window {
public:
    SdlWindow(const SdlLibrary& sdl, std::unique_ptr<SdlVideo> video, SDL_Window* window)
        : sdl_(sdl), video_(std::move(video)), window_(window) {}
    ~SdlWindow() override { sdl_.destroyWindow(window_); }

    std::vector<const char*> surfaceExtensions() const override {
        unsigned count = 0;
        sdl_.vulkanGetInstanceExtensions(window_, &count, nullptr);
        std::vector<const char*> names(count);
        if (!sdl_.vulkanGetInstanceExtensions(window_, &count, names.data())) {
            throw std::runtime_error(std::string("the window cannot take Vulkan frames: ") + sdl_.getError());
        }
        return names;
    }

    VkSurfaceKHR createSurface(VkInstance instance) override {
        VkSurfaceKHR surface = VK_NULL_HANDLE;
        if (!sdl_.vulkanCreateSurface(window_, instance, &surface)) {
            throw std::runtime_error(std::string("Vulkan: the window's surface could not be made: ") + sdl_.getError());
        }
        return surface;
    }

    VkExtent2D clientSize() const override {
        if ((sdl_.getWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0) return {0, 0};
        int width = 0, height = 0;
        sdl_.vulkanGetDrawableSize(window_, &width, &height);
        return {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
    }

    std::vector<KeyEvent> pollEvents(bool& closeRequested) override {
        std::vector<KeyEvent> keys;
        SDL_Event event;
        while (sdl_.pollEvent(&event)) {
            if (event.type == SDL_QUIT ||
                (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
                closeRequested = true;
            } else if ((event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) && event.key.repeat == 0) {
                const std::string_view name = sdlKeyName(event.key.keysym.sym);
                if (!name.empty()) {
                    keys.push_back({std::string(name), event.type == SDL_KEYDOWN, (event.key.keysym.mod & KMOD_ALT) != 0});
                }
            }
        }
        return keys;
    }

    void setFullScreen(bool on) override {
        if (sdl_.setWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullScreen_ = on;
    }
    bool fullScreen() const override { return fullScreen_; }

private:
    const SdlLibrary& sdl_;
    std::unique_ptr<SdlVideo> video_;  // outlives the window
    SDL_Window* window_;
    bool fullScreen_ = false;
};

} // namespace

std::unique_ptr<Window> Window::open(const DisplayOptions& options, std::string& whyNot) {
    // Without SDL2 there is no telling whether a display exists: a game that
    // fell back to rendering unseen would look like one that hangs, so this
    // throws, and the player learns what to install.
    const SdlLibrary& sdl = dm::game::sdl();
    auto video = std::make_unique<SdlVideo>(sdl);
    if (!video->started()) {
        whyNot = std::string("no display: ") + sdl.getError();
        return nullptr;
    }
    // With no display SDL falls back to drivers that draw into memory.
    const std::string driver = sdl.getCurrentVideoDriver();
    if (driver == "offscreen" || driver == "dummy" || driver == "evdev") {
        whyNot = "no display: only SDL's " + driver + " video driver";
        return nullptr;
    }
    SDL_Window* window = sdl.createWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          320 * options.scale, 240 * options.scale,
                                          SDL_WINDOW_VULKAN | SDL_WINDOW_RESIZABLE);
    if (window == nullptr) {
        // There is a display: a game running unseen on it would be worse than stopping.
        throw std::runtime_error(std::string("the game's window could not be opened: ") + sdl.getError());
    }
    return std::make_unique<SdlWindow>(sdl, std::move(video), window);
}

} // namespace dm::game
