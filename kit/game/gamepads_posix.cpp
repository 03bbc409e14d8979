// The gamepads on Linux: SDL2's game controllers, through the library loaded
// at run time (sdl_library.hpp). SDL knows each pad's layout from its
// mapping database, so every pad it calls a game controller reads alike.
#include "game/gamepads.hpp"
#include "game/sdl_library.hpp"

#include <array>
#include <stdexcept>

namespace dm::game {
namespace {

/// SDL's buttons and the game's names for them.
struct SdlButton {
    SDL_GameControllerButton sdl;
    PadButton button;
};
constexpr SdlButton kSdlButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, PadButton::A},
    {SDL_CONTROLLER_BUTTON_B, PadButton::B},
    {SDL_CONTROLLER_BUTTON_X, PadButton::X},
    {SDL_CONTROLLER_BUTTON_Y, PadButton::Y},
    {SDL_CONTROLLER_BUTTON_START, PadButton::Start},
    {SDL_CONTROLLER_BUTTON_BACK, PadButton::Back},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadButton::LB},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadButton::RB},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, PadButton::LS},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, PadButton::RS},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, PadButton::Up},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadButton::Down},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadButton::Left},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadButton::Right},
};

class SdlGamepads final : public Gamepads {
public:
    explicit SdlGamepads(const SdlLibrary& sdl) : sdl_(sdl) {
        findPad();
        if (pad_ == nullptr) sayAboutPads("none connected");
    }
    ~SdlGamepads() override {
        if (pad_ != nullptr) sdl_.gameControllerClose(pad_);
        sdl_.quitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    SdlGamepads(const SdlGamepads&) = delete;
    SdlGamepads& operator=(const SdlGamepads&) = delete;

    PadState poll() override {
        // Reads the pads and looks for pads plugged in or pulled out: the
        // game takes no joystick events, so nothing else does.
        sdl_.gameControllerUpdate();
        if (pad_ != nullptr && !sdl_.gameControllerGetAttached(pad_)) {
            sayAboutPads(name_ + " disconnected");
            sdl_.gameControllerClose(pad_);
            pad_ = nullptr;
            name_.clear();
        }
        if (pad_ == nullptr) findPad();
        if (pad_ == nullptr) return {};
        PadState state;
        for (const SdlButton& row : kSdlButtons) {
            if (sdl_.gameControllerGetButton(pad_, row.sdl) != 0) state.buttons |= padBit(row.button);
        }
        state.stickX = sdl_.gameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_LEFTX);
        state.stickY = sdl_.gameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_LEFTY);
        return state;
    }

    std::string inUse() const override { return name_; }

private:
    /// Opens the first pad SDL knows the layout of, if there is one.
    void findPad() {
        const int count = sdl_.numJoysticks();
        for (int index = 0; index < count && pad_ == nullptr; ++index) {
            if (!sdl_.isGameController(index)) continue;
            pad_ = sdl_.gameControllerOpen(index);
            if (pad_ == nullptr) continue;
            const char* name = sdl_.gameControllerName(pad_);
            name_ = name != nullptr && *name != '\0' ? name : "gamepad " + std::to_string(index + 1);
            sayAboutPads(name_ + " connected");
        }
    }

    const SdlLibrary& sdl_;
    SDL_GameController* pad_ = nullptr;
    std::string name_;
};

} // namespace

std::unique_ptr<Gamepads> openGamepads() {
    try {
        const SdlLibrary& sdl = dm::game::sdl();
        sdl.setMainReady();
        // The pad plays while another window has the keyboard too, as XInput's
        // pads do on Windows.
        sdl.setHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        if (sdl.initSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            sayAboutPads(std::string("none (SDL2's game controllers could not be started: ") + sdl.getError() + ")");
            return noGamepads();
        }
        // The pads are read by polling: their events would only fill the
        // queue of a game without a window.
        sdl.joystickEventState(SDL_IGNORE);
        sdl.gameControllerEventState(SDL_IGNORE);
        return std::make_unique<SdlGamepads>(sdl);
    } catch (const std::exception& e) {
        sayAboutPads(std::string("none (") + e.what() + ")");
        return noGamepads();
    }
}

} // namespace dm::game
