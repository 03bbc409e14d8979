#pragma once
// The keys the player holds, read through the controls.
#include "game/controls.hpp"
#include "game/display.hpp"

#include <cstdint>
#include <set>
#include <string>

namespace dm::game {

class PlayerInput {
public:
    explicit PlayerInput(Controls controls) : controls_(std::move(controls)) {}

    /// Records a key going down or up. A key that goes down counts as held
    /// until the next frame starts, even when it is let go at once: a tap
    /// shorter than a frame is never lost.
    void key(const KeyEvent& event);
    /// A new frame's events begin: taps of the last frame are forgotten.
    void newFrame() { tapped_.clear(); }
    /// Lets go of every key (the window lost the keyboard, or the overlay
    /// took it).
    void releaseAll() {
        held_.clear();
        tapped_.clear();
    }

    /// The input system call's word (controls.hpp).
    std::uint32_t buttons() const { return buttonWord(controls_, held_) | buttonWord(controls_, tapped_); }
    const Controls& controls() const { return controls_; }

private:
    Controls controls_;
    std::set<std::string> held_;
    std::set<std::string> tapped_; ///< went down since the frame started
};

} // namespace dm::game
