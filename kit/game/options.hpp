#pragma once
// The game program's command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dm::game {

struct Options {
    bool verify = false;      ///< --verify: show the first frame, check it, print "verify ok", end
    bool mute = false;        ///< --mute: no sound device at all
    std::uint64_t frames = 0; ///< --frames N: end after N frames (0: no limit)
    bool noWait = false;      ///< --no-wait: frames do not wait for the 60 Hz tick
    bool stats = false;       ///< --stats: print where the time went at the end
    std::string screenshot;   ///< --screenshot FILE: the last frame shown, as PNG, when the game ends
    /// --screenshot-frame N: the screenshot (and the video RAM dump) is of
    /// the frame on the screen at vblank N instead of the last one (0: the last).
    std::uint64_t screenshotFrame = 0;
    /// --dump-vram FILE: a console program's 8 MiB of video RAM, as the CPU
    /// reads it on the 32-bit path, when the screenshot is taken.
    std::string dumpVram;
    /// --deterministic: a console program's time counts its own work, not the
    /// host's clock, so that the same program gives the same run every time.
    bool deterministic = false;
    /// --input FILE: a console program's controller follows the script in
    /// FILE (input_script.hpp) instead of the keys and gamepads.
    std::string input;
    /// --record FILE.wav: a console program's sound, as the sound chip made
    /// it (16-bit stereo at 44,100 Hz), written when the game ends.
    std::string record;
};

/// Parses the arguments after the program name. Returns nullopt and sets
/// `error` to one line for an unknown option or a bad number.
std::optional<Options> parseOptions(const std::vector<std::string>& arguments, std::string& error);

/// The usage text for --help and errors.
std::string usageText();

} // namespace dm::game
