#include "game/console_output.hpp"

namespace dm::game {

void useParentConsole() {}

} // namespace dm::game
