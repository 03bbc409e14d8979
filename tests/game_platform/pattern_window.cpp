// Shows a moving test pattern in the game's window, as the game would, so
// that the platform layer can be seen (tools/screenshot-game.sh) without a
// game: colour bars, a grey ramp, a 4:3 frame border and a square that moves.
//   game_platform_pattern [--seconds N] [--scale S] [--offscreen]
// Escape or closing the window ends it; Alt+Enter toggles full screen.
#include "game/audio_out.hpp"
#include "game/display_open.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <thread>
#include <vector>

namespace {

// Draws a 320x240 RGB565 picture again for each frame and presents it until the time is up, Escape
// is pressed or the window closes. The main loop polls events first, then draws into one reused
// pixel buffer, presents it and sleeps. The frame counter alone moves the square.
constexpr int kWidth = 320;
constexpr int kHeight = 240;

// Drops the low bits of 8-bit channels to pack them as 5-6-5. Channels must be 0 to 255, as
// nothing masks them: rgb(255, 128, 0) gives 31, 32, 0, which is 0xFC00.
std::uint16_t rgb(int r, int g, int b) { return std::uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)); }

void drawFrame(std::vector<std::uint16_t>& pixels, int frame) {
    static const std::uint16_t bars[] = {rgb(255, 255, 255), rgb(255, 255, 0), rgb(0, 255, 255), rgb(0, 255, 0),
                                         rgb(255, 0, 255),   rgb(255, 0, 0),   rgb(0, 0, 255),   rgb(0, 0, 0)};
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Each bar is 40 pixels wide: x = 39 gives 312 / 320 = 0 and x = 319 gives 7, the last
            // bar. Dividing the ramp by kWidth - 1 lets it reach exactly 255 at the right edge.
            std::uint16_t c = y < 160 ? bars[x * 8 / kWidth] : rgb(x * 255 / (kWidth - 1), x * 255 / (kWidth - 1),
                                                                   x * 255 / (kWidth - 1));
            if (x == 0 || y == 0 || x == kWidth - 1 || y == kHeight - 1) c = rgb(255, 128, 0);
            pixels[std::size_t(y) * kWidth + std::size_t(x)] = c;
        }
    }
    // The left edge runs from 20 to 278 in steps of 2 and is back at 20 on frame 130. The square
    // thus ends at x = 297 at most, inside the border.
    int left = 20 + (frame * 2) % (kWidth - 60);
    for (int y = 180; y < 220; ++y) {
        for (int x = left; x < left + 20; ++x) pixels[std::size_t(y) * kWidth + std::size_t(x)] = rgb(255, 0, 0);
    }
}

} // namespace

int main(int argc, char** argv) {
    double seconds = 10;
    dm::game::DisplayOptions options;
    options.title = "Duskmere platform pattern";
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option given last without its value fails this test and ends up as an unknown
        // argument.
        if (arg == "--seconds" && i + 1 < argc) seconds = std::atof(argv[++i]);
        else if (arg == "--scale" && i + 1 < argc) options.scale = std::atoi(argv[++i]);
        else if (arg == "--offscreen") options.offScreen = true;
        else {
            std::fprintf(stderr, "unknown argument: %s\n", argv[i]);
            return 2;
        }
    }
    try {
        auto display = dm::game::openVulkanDisplay(options);
        auto audio = dm::game::AudioOut::open(true, 0);
        std::printf("%s\n%s\n", display->description().c_str(), audio->description().c_str());
        // Flushed so that a reader behind a pipe sees the lines while the pattern is still
        // running.
        std::fflush(stdout);
        std::vector<std::uint16_t> pixels(kWidth * kHeight);
        auto start = std::chrono::steady_clock::now();
        for (int frame = 0; std::chrono::steady_clock::now() - start < std::chrono::duration<double>(seconds); ++frame) {
            bool close = false;
            for (const auto& key : display->pollEvents(close)) {
                // The remaining keys of this poll are still handled; the loop ends before the next
                // draw.
                if (key.down && key.key == "Escape") close = true;
                if (key.down && key.key == "Enter" && key.alt) display->setFullScreen(!display->fullScreen());
                if (key.down) {
                    std::printf("key %s%s\n", key.alt ? "Alt+" : "", key.key.c_str());
                    std::fflush(stdout);
                }
            }
            if (close) break;
            drawFrame(pixels, frame);
            display->present(pixels.data(), kWidth, kHeight);
            // With drawing time on top, this keeps the rate below about 62 frames a second.
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
