/*
 * Supplies the gamepads object for play without pads, which reads as nothing pressed and has no
 * name, and prints the pad messages.
 */
#include "game/gamepads.hpp"

#include <cstdio>

namespace dm::game {
namespace {

class NoGamepads final : public Gamepads {
public:
    PadState poll() override { return {}; }
    std::string inUse() const override { return {}; }
};

} // namespace

std::unique_ptr<Gamepads> noGamepads() { return std::make_unique<NoGamepads>(); }

void sayAboutPads(const std::string& line) { std::fprintf(stderr, "Duskmere: gamepad: %s\n", line.c_str()); }

} // namespace dm::game
