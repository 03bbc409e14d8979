#pragma once
// The keys the player holds and the gamepad in use, read through the controls.
#include "game/controls.hpp"
#include "game/display.hpp"

#include <cstdint>
#include <set>
#include <string>

namespace dm::game {

class PlayerInput {
public:
    explicit PlayerInput(Controls controls, int deadZonePercent = kDefaultDeadZone)
        : controls_(std::move(controls)), deadZone_(deadZonePercent) {}

    /// Records a key going down or up. A key that goes down counts as held
    /// until the next frame starts, even when it is let go at once: a tap
    /// shorter than a frame is never lost.
    void key(const KeyEvent& event);
    /// A new frame's events begin: taps of the last frame are forgotten.
    void newFrame() { tapped_.clear(); }
    /// The gamepad's latest reading (all zero when none is in use).
    void pad(const PadState& state) { pad_ = state; }
    /// The second gamepad's latest reading (all zero when none is there),
    /// for the console's second controller.
    void secondPad(const PadState& state) { secondPad_ = state; }
    /// Lets go of every key and button (the window lost the keyboard, or the
    /// overlay took it).
    void releaseAll() {
        held_.clear();
        tapped_.clear();
        pad_ = {};
        secondPad_ = {};
    }

    /// The input system call's word (controls.hpp): keys and gamepad together.
    std::uint32_t buttons() const;
    /// Whether a key (held, or tapped this frame) or a gamepad button bound
    /// to `action` is down.
    bool holds(Action action) const;
    const Controls& controls() const { return controls_; }
    const PadState& secondPadState() const { return secondPad_; }
    int deadZone() const { return deadZone_; }

private:
    Controls controls_;
    std::set<std::string> held_;
    std::set<std::string> tapped_; ///< went down since the frame started
    int deadZone_;
    PadState pad_;
    PadState secondPad_;
};

} // namespace dm::game
