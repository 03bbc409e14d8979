/*
 * Formats numbers as eight hex digits, keeping only the low 32 bits.
 */
#include "game/fault.hpp"

#include <cstdio>

namespace dm::game {

std::string hex32(unsigned long value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", value & 0xFFFFFFFFul);
    return text;
}

} // namespace dm::game
