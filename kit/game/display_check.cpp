/*
 * Works out on the CPU what the device's RGB565 conversion should give and compares a read-back
 * frame with it, pixel by pixel.
 */
#include "game/display_check.hpp"

#include <cstdlib>

namespace dm::game {
namespace {

// Adding max / 2 before dividing rounds to nearest: a 5-bit 3 gives (765 + 15) / 31 = 25, where
// truncation would give 24.
std::uint32_t widen(std::uint32_t value, std::uint32_t max) { return (value * 255 + max / 2) / max; }

bool near(std::uint32_t a, std::uint32_t b, int shift) {
    return std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) <= 1;
}

} // namespace

std::uint32_t expandRgb565(std::uint16_t pixel) {
    std::uint32_t r = widen((pixel >> 11) & 0x1F, 31);
    std::uint32_t g = widen((pixel >> 5) & 0x3F, 63);
    std::uint32_t b = widen(pixel & 0x1F, 31);
    return (r << 16) | (g << 8) | b;
}

bool frameShows(const std::vector<std::uint32_t>& shown, const std::uint16_t* pixels, int width, int height) {
    if (width < 1 || height < 1 || shown.size() != std::size_t(width) * std::size_t(height)) return false;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        std::uint32_t want = expandRgb565(pixels[i]);
        // The top byte must be zero, as readBack leaves it.
        if ((shown[i] >> 24) != 0 || !near(shown[i], want, 16) || !near(shown[i], want, 8) || !near(shown[i], want, 0)) {
            return false;
        }
    }
    return true;
}

} // namespace dm::game
