/*
 * Builds the overlay's lines from the controls and settings, and paints lines of text straight
 * into a 16-bit frame. overlayText puts the title first, and withPadLine relies on that to slip
 * the gamepad's line in second. drawOverlay sizes and fills the box, then draws each line over it
 * glyph by glyph; every pixel goes through fill, which does the clipping, so the code above it may
 * use positions outside the frame. Nothing is kept between calls.
 */
#include "game/overlay.hpp"

#include "game/controls.hpp"
#include "game/settings.hpp"

#include <algorithm>
#include <array>

namespace dm::game {
namespace {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
// One blank column parts the letters and, below, three blank rows part the lines: a cell is 6 by
// 10 pixels.
constexpr int kAdvance = kGlyphWidth + 1;
constexpr int kLineHeight = kGlyphHeight + 3;
constexpr int kMargin = 4;
constexpr std::uint16_t kText = 0xFFFF;
constexpr std::uint16_t kBox = 0x0841;

struct Glyph {
    char c;
    std::array<std::uint8_t, kGlyphHeight> rows; ///< bit 4 is the leftmost column
};

// glyphFor searches this by character, so the order is free except for '?', which must stay at
// index 1 as the fallback. There are no accented letters, which is why the overlay's own text is
// written without them.
constexpr Glyph kFont[] = {
    {' ', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}}, {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}}, {'=', {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}},
    {'/', {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00}}, {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {',', {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}}, {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}},
    {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}}, {'_', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F}},
};

// Returns a reference into the constant table, so it stays valid. The text is looked up byte by
// byte: a letter that takes two bytes in UTF-8 shows as two '?'.
const Glyph& glyphFor(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (const Glyph& glyph : kFont) {
        if (glyph.c == c) return glyph;
    }
    return kFont[1];
}

// Fills columns x0 to x1 - 1 and rows y0 to y1 - 1. The bounds are cut to the frame before the
// loops, so a rectangle wholly outside draws nothing and the index is never negative. The frame
// must hold width * height pixels, row after row without padding.
void fill(std::vector<std::uint16_t>& frame, int width, int height, int x0, int y0, int x1, int y1,
          std::uint16_t color) {
    for (int y = std::max(y0, 0); y < std::min(y1, height); ++y) {
        for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) frame[static_cast<std::size_t>(y) * width + x] = color;
    }
}

void drawText(std::vector<std::uint16_t>& frame, int width, int height, int x0, int y0, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Glyph& glyph = glyphFor(text[i]);
        const int left = x0 + static_cast<int>(i) * kAdvance;
        for (int row = 0; row < kGlyphHeight; ++row) {
            for (int column = 0; column < kGlyphWidth; ++column) {
                // The shift binds before the &, so this tests one bit: column 0 reads bit 4 and
                // column 4 reads bit 0. Unlit pixels are skipped, which leaves the box showing
                // behind the letter.
                if ((glyph.rows[row] >> (kGlyphWidth - 1 - column) & 1) == 0) continue;
                fill(frame, width, height, left + column, y0 + row, left + column + 1, y0 + row + 1, kText);
            }
        }
    }
}

} // namespace

void drawOverlay(std::vector<std::uint16_t>& frame, int width, int height, const std::vector<std::string>& lines) {
    std::size_t longest = 0;
    for (const std::string& line : lines) longest = std::max(longest, line.size());
    // Sized by the longest line, counted in bytes as drawText counts them. Two lines, the longer
    // of 20 characters, give a box of 8 + 120 = 128 by 8 + 20 = 28 pixels. With no lines an 8 by 8
    // box is still drawn.
    const int boxWidth = 2 * kMargin + static_cast<int>(longest) * kAdvance;
    const int boxHeight = 2 * kMargin + static_cast<int>(lines.size()) * kLineHeight;
    // The box comes first, as it overwrites whatever the frame holds there, text included.
    fill(frame, width, height, 0, 0, boxWidth, boxHeight, kBox);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        drawText(frame, width, height, kMargin, kMargin + static_cast<int>(i) * kLineHeight, lines[i]);
    }
}

std::vector<std::string> overlayText(const Controls& controls, const Settings& settings) {
    std::vector<std::string> lines = {"DUSKMERE - F1 FECHA"};
    // The action's number also indexes controls.keys and controls.padButtons, so all three must
    // keep the same order.
    for (std::size_t i = 0; i < kActionCount; ++i) {
        std::string line(actionName(static_cast<Action>(i)));
        line += ": ";
        const auto& keys = controls.keys[i];
        // Keys are parted by commas, and a slash comes before the first button: two keys and one
        // button read "NAME: K1, K2 / B". An action without keys shows "-" in their place, and one
        // without buttons has no slash.
        for (std::size_t k = 0; k < keys.size(); ++k) line += (k ? ", " : "") + keys[k];
        if (keys.empty()) line += "-";
        const auto& buttons = controls.padButtons[i];
        for (std::size_t b = 0; b < buttons.size(); ++b) {
            line += (b ? ", " : " / ") + std::string(kPadButtonNames[static_cast<std::size_t>(buttons[b])]);
        }
        lines.push_back(line);
    }
    lines.push_back("ALT+ENTER: TELA CHEIA");
    lines.push_back("ESCALA " + std::to_string(settings.scale) + ", TELA CHEIA " +
                    (settings.fullScreen ? "SIM" : "NAO") + ", VOLUME " + std::to_string(settings.volume) +
                    ", ZONA MORTA " + std::to_string(settings.deadZone));
    // The internal scale is shown only when the GPU renders; at scale 2 the line starts
    // "RENDERIZACAO GPU 2X".
    lines.push_back("RENDERIZACAO " +
                    (settings.gpuRender ? "GPU " + std::to_string(settings.internalScale) + "X" : std::string("SOFTWARE")) +
                    ", SEGUNDO CONTROLE " + (settings.secondController ? "SIM" : "NAO"));
    lines.push_back("(" + std::string(kSettingsFile) + ", " + kControlsFile + ")");
    return lines;
}

std::vector<std::string> withPadLine(std::vector<std::string> lines, const std::string& pad) {
    // Names longer than this would run past a 320-pixel frame.
    constexpr std::size_t kLongestName = 40;
    std::string line = "CONTROLE: ";
    if (pad.empty()) line += "NENHUM (TECLADO)";
    else line += pad.size() > kLongestName ? pad.substr(0, kLongestName - 3) + "..." : pad;
    // Goes after the title at index 0; an empty list has no title, so the line becomes its first.
    lines.insert(lines.begin() + (lines.empty() ? 0 : 1), line);
    return lines;
}

} // namespace dm::game
