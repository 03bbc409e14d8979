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
        findPads();
        if (pads_[0].pad == nullptr) sayAboutPads("none connected");
    }
    ~SdlGamepads() override {
        for (Slot& slot : pads_) {
            if (slot.pad != nullptr) sdl_.gameControllerClose(slot.pad);
        }
        sdl_.quitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    SdlGamepads(const SdlGamepads&) = delete;
    SdlGamepads& operator=(const SdlGamepads&) = delete;

    PadState poll() override {
        // Reads the pads and looks for pads plugged in or pulled out: the
        // game takes no joystick events, so nothing else does.
        sdl_.gameControllerUpdate();
        for (Slot& slot : pads_) {
            if (slot.pad != nullptr && !sdl_.gameControllerGetAttached(slot.pad)) {
                sayAboutPads(slot.name + " disconnected");
                sdl_.gameControllerClose(slot.pad);
                slot = {};
            }
        }
        if (pads_[0].pad == nullptr || pads_[1].pad == nullptr) findPads();
        second_ = read(pads_[1]);
        return read(pads_[0]);
    }

    PadState second() const override { return second_; }
    std::string inUse() const override { return pads_[0].name; }

private:
    struct Slot {
        SDL_GameController* pad = nullptr;
        std::string name;
    };

    PadState read(const Slot& slot) const {
        if (slot.pad == nullptr) return {};
        PadState state;
        for (const SdlButton& row : kSdlButtons) {
            if (sdl_.gameControllerGetButton(slot.pad, row.sdl) != 0) state.buttons |= padBit(row.button);
        }
        state.stickX = sdl_.gameControllerGetAxis(slot.pad, SDL_CONTROLLER_AXIS_LEFTX);
        state.stickY = sdl_.gameControllerGetAxis(slot.pad, SDL_CONTROLLER_AXIS_LEFTY);
        return state;
    }

    /// Fills the empty slots, the pad in use first, with pads SDL knows the
    /// layout of and that are not open already.
    void findPads() {
        const int count = sdl_.numJoysticks();
        for (int index = 0; index < count; ++index) {
            Slot* empty = pads_[0].pad == nullptr ? &pads_[0] : pads_[1].pad == nullptr ? &pads_[1] : nullptr;
            if (empty == nullptr) return;
            if (!sdl_.isGameController(index)) continue;
            SDL_GameController* open = sdl_.gameControllerFromInstanceId(sdl_.joystickGetDeviceInstanceId(index));
            if (open != nullptr && (open == pads_[0].pad || open == pads_[1].pad)) continue;
            SDL_GameController* pad = sdl_.gameControllerOpen(index);
            if (pad == nullptr) continue;
            const char* name = sdl_.gameControllerName(pad);
            empty->pad = pad;
            empty->name = name != nullptr && *name != '\0' ? name : "gamepad " + std::to_string(index + 1);
            sayAboutPads(empty->name + " connected");
        }
    }

    const SdlLibrary& sdl_;
    std::array<Slot, 2> pads_;
    PadState second_;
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
