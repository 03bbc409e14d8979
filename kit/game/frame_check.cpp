/*
 * Widens RGB565 pixels to 8 bits per channel and compares a frame with the device's pixels,
 * stopping at the first one that differs.
 */
#include "game/frame_check.hpp"

#include <cstdio>
#include <cstdlib>

namespace dm::game {
namespace {

// Adding max / 2 before dividing rounds to nearest: 16 of 31 gives (4080 + 15) / 31 = 132, where
// plain division gives 131.
std::uint32_t widen(std::uint32_t value, std::uint32_t max) { return (value * 255 + max / 2) / max; }

bool channelClose(std::uint32_t a, std::uint32_t b, int shift) {
    return std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) <= 1;
}

std::string rgb(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(value));
    return text;
}

} // namespace

std::uint32_t expandRgb565(std::uint16_t pixel) {
    const std::uint32_t r = widen((pixel >> 11) & 0x1F, 31);
    const std::uint32_t g = widen((pixel >> 5) & 0x3F, 63);
    const std::uint32_t b = widen(pixel & 0x1F, 31);
    return (r << 16) | (g << 8) | b;
}

std::optional<std::string> compareReadBack(std::span<const std::uint16_t> frame, int width, int height,
                                           const std::vector<std::uint32_t>& readBack) {
    const std::size_t count =
        width < 1 || height < 1 ? 0 : static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Must come before the loop, which indexes both buffers up to count. An empty or negative size
    // fails here instead of passing as a match.
    if (count == 0 || frame.size() < count || readBack.size() != count) {
        return "the device read back " + std::to_string(readBack.size()) + " pixels for a frame of " +
               std::to_string(width) + " x " + std::to_string(height);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t want = expandRgb565(frame[i]);
        const std::uint32_t got = readBack[i];
        // The channel tests ignore the top byte, so it is checked on its own.
        if ((got >> 24) != 0 || !channelClose(got, want, 16) || !channelClose(got, want, 8) || !channelClose(got, want, 0)) {
            // Turns the index into x and y: at width 320, i = 645 is pixel (5, 2).
            return "pixel (" + std::to_string(i % std::size_t(width)) + ", " + std::to_string(i / std::size_t(width)) +
                   ") read back as " + rgb(got) + " instead of " + rgb(want);
        }
    }
    return std::nullopt;
}

} // namespace dm::game
