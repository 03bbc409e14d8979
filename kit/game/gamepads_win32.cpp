// The gamepads on Windows: XInput, loaded at run time from xinput1_4.dll
// (Windows 8 and later) or xinput9_1_0.dll (Windows Vista and 7). XInput
// reads up to four pads by slot and gives them no names.
#include "game/gamepads.hpp"

#include <windows.h>
#include <xinput.h>

#include <array>

namespace dm::game {
namespace {

// pad_input.cpp reads XInput's button bits by value.
static_assert(XINPUT_GAMEPAD_DPAD_UP == 0x0001 && XINPUT_GAMEPAD_DPAD_DOWN == 0x0002 &&
              XINPUT_GAMEPAD_DPAD_LEFT == 0x0004 && XINPUT_GAMEPAD_DPAD_RIGHT == 0x0008 &&
              XINPUT_GAMEPAD_START == 0x0010 && XINPUT_GAMEPAD_BACK == 0x0020 &&
              XINPUT_GAMEPAD_LEFT_THUMB == 0x0040 && XINPUT_GAMEPAD_RIGHT_THUMB == 0x0080 &&
              XINPUT_GAMEPAD_LEFT_SHOULDER == 0x0100 && XINPUT_GAMEPAD_RIGHT_SHOULDER == 0x0200 &&
              XINPUT_GAMEPAD_A == 0x1000 && XINPUT_GAMEPAD_B == 0x2000 && XINPUT_GAMEPAD_X == 0x4000 &&
              XINPUT_GAMEPAD_Y == 0x8000);

using GetState = DWORD(WINAPI*)(DWORD, XINPUT_STATE*);

constexpr DWORD kSlots = 4;
/// Reading an empty slot is slow on Windows (it looks for the device each
/// time), so empty slots are looked at every this many frames; the pad in
/// use is read every frame.
constexpr unsigned kEmptySlotInterval = 30;
constexpr DWORD kNoSlot = kSlots;

std::string slotName(DWORD slot) { return "XInput pad " + std::to_string(slot + 1); }

class XInputGamepads final : public Gamepads {
public:
    XInputGamepads(HMODULE library, GetState getState) : library_(library), getState_(getState) {
        findPads();
        if (slots_[0] == kNoSlot) sayAboutPads("none connected");
    }
    ~XInputGamepads() override { FreeLibrary(library_); }
    XInputGamepads(const XInputGamepads&) = delete;
    XInputGamepads& operator=(const XInputGamepads&) = delete;

    PadState poll() override {
        std::array<XINPUT_STATE, 2> states{};
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            if (slots_[i] != kNoSlot && getState_(slots_[i], &states[i]) != ERROR_SUCCESS) {
                sayAboutPads(slotName(slots_[i]) + " disconnected");
                slots_[i] = kNoSlot;
                framesSinceSearch_ = kEmptySlotInterval; // another pad may be there already
            }
        }
        if ((slots_[0] == kNoSlot || slots_[1] == kNoSlot) && ++framesSinceSearch_ >= kEmptySlotInterval) {
            findPads();
            for (std::size_t i = 0; i < slots_.size(); ++i) {
                if (slots_[i] != kNoSlot && getState_(slots_[i], &states[i]) != ERROR_SUCCESS) states[i] = {};
            }
        }
        second_ = reading(1, states[1]);
        return reading(0, states[0]);
    }

    PadState second() const override { return second_; }
    std::string inUse() const override { return slots_[0] == kNoSlot ? std::string() : slotName(slots_[0]); }

private:
    PadState reading(std::size_t i, const XINPUT_STATE& state) const {
        if (slots_[i] == kNoSlot) return {};
        const XINPUT_GAMEPAD& pad = state.Gamepad;
        return padFromXInput(pad.wButtons, pad.sThumbLX, pad.sThumbLY);
    }

    /// Fills the empty places, the pad in use first, with connected slots
    /// not taken already.
    void findPads() {
        framesSinceSearch_ = 0;
        for (DWORD slot = 0; slot < kSlots; ++slot) {
            if (slot == slots_[0] || slot == slots_[1]) continue;
            DWORD* empty = slots_[0] == kNoSlot ? &slots_[0] : slots_[1] == kNoSlot ? &slots_[1] : nullptr;
            if (empty == nullptr) return;
            XINPUT_STATE state{};
            if (getState_(slot, &state) == ERROR_SUCCESS) {
                *empty = slot;
                sayAboutPads(slotName(slot) + " connected");
            }
        }
    }

    HMODULE library_;
    GetState getState_;
    std::array<DWORD, 2> slots_{kNoSlot, kNoSlot};
    unsigned framesSinceSearch_ = 0;
    PadState second_;
};

} // namespace

std::unique_ptr<Gamepads> openGamepads() {
    for (const wchar_t* name : {L"xinput1_4.dll", L"xinput9_1_0.dll"}) {
        const HMODULE library = LoadLibraryW(name);
        if (library == nullptr) continue;
        const auto getState = reinterpret_cast<GetState>(reinterpret_cast<void*>(GetProcAddress(library, "XInputGetState")));
        if (getState != nullptr) return std::make_unique<XInputGamepads>(library, getState);
        FreeLibrary(library);
    }
    sayAboutPads("none (no XInput on this system: neither xinput1_4.dll nor xinput9_1_0.dll)");
    return noGamepads();
}

} // namespace dm::game
