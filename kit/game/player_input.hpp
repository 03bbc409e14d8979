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

    /// Records a key going down or up.
    void key(const KeyEvent& event);
    /// Lets go of every key (the window lost the keyboard, or the overlay
    /// took it).
    void releaseAll() { held_.clear(); }

    /// The input system call's word (controls.hpp).
    std::uint32_t buttons() const { return buttonWord(controls_, held_); }
    const Controls& controls() const { return controls_; }

private:
    Controls controls_;
    std::set<std::string> held_;
};

} // namespace dm::game
