#pragma once

namespace dm::game {

/// Where the game's lines go when nobody redirected them. On Windows the game
/// is a window program, with no console of its own: the builder hands it
/// pipes, which it keeps; started by a player from a command prompt, it
/// writes to that prompt's console. Elsewhere standard output and error are
/// always there, and this does nothing. Call it before anything is printed.
void useParentConsole();

} // namespace dm::game
