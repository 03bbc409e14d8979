/*
 * Merges held keys, this frame's taps and the first gamepad into one answer; the second gamepad's
 * state is stored but not mixed in.
 */
#include "game/player_input.hpp"

namespace dm::game {

void PlayerInput::key(const KeyEvent& event) {
    if (event.down) {
        held_.insert(event.key);
        tapped_.insert(event.key);
    } else {
        // The key stays in tapped_ until newFrame, so a quick tap still counts.
        held_.erase(event.key);
    }
}

std::uint32_t PlayerInput::buttons() const {
    std::set<std::string> keys = held_;
    keys.insert(tapped_.begin(), tapped_.end());
    return combineWords(buttonWord(controls_, keys), padWord(controls_, pad_, deadZone_));
}

bool PlayerInput::holds(Action action) const {
    return isHeld(controls_, action, held_) || isHeld(controls_, action, tapped_) || isPadHeld(controls_, action, pad_);
}

} // namespace dm::game
