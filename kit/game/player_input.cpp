#include "game/player_input.hpp"

namespace dm::game {

void PlayerInput::key(const KeyEvent& event) {
    if (event.down) {
        held_.insert(event.key);
        tapped_.insert(event.key);
    } else {
        held_.erase(event.key);
    }
}

} // namespace dm::game
