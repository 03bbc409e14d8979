#pragma once
// The game program from start to end: the folder's settings and disc, the
// boot file, the translated code and the system calls.
#include "game/audio_out.hpp"
#include "game/frame_output.hpp"
#include "game/options.hpp"
#include "sh4/runner.hpp"

#include <filesystem>
#include <functional>
#include <memory>

namespace dm::game {

/// Where the game's picture, sound and gamepads come from (the platform
/// layer in the program; stand-ins in tests, which may have no gamepads).
struct Platform {
    DisplayFactory openDisplay;
    std::function<std::unique_ptr<AudioOut>(bool muted, int volumePercent, AudioFormat format)> openAudio;
    GamepadsFactory openGamepads = {};
};

/// Runs the game installed in `folder` through `runBlock` and returns the
/// program's exit code: the game's own, 0 when the player quit or --verify
/// passed, kFaultExitCode after a fault (printed as one line on standard
/// error), 1 when --verify saw no frame, the request's code (stop_request.hpp)
/// when the system asked the game to end.
int runGame(const Options& options, const std::filesystem::path& folder, const Platform& platform,
            zr::sh4::BlockRunner runBlock);

} // namespace dm::game
