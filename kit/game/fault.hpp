#pragma once
#include <stdexcept>
#include <string>

namespace dm::game {

/// Anything that ends the game early: a bad address, an unknown system
/// call, a broken installation. Its text is the one line the player sees.
class GameFault : public std::runtime_error {
public:
    explicit GameFault(const std::string& message) : std::runtime_error(message) {}
};

/// The exit code of a game ended by a fault (the game's own exit codes are
/// whatever it passes to exit).
inline constexpr int kFaultExitCode = 70;

/// "0x8C010000": addresses and numbers in messages.
std::string hex32(unsigned long value);

} // namespace dm::game
