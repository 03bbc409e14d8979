#pragma once
// A console program on the machine (kit/dreamcast): what the game program
// does when the disc is a console's, not one written for the kit's own
// system calls. The disc's bootstrap tells them apart: a console's IP.BIN
// begins with the hardware's name, "SEGA SEGAKATANA ", which the kit's own
// discs never write there.
#include "game/audio_out.hpp"
#include "game/disc_audio.hpp"
#include "game/disc_files.hpp"
#include "game/disc_index.hpp"
#include "game/frame_output.hpp"
#include "game/frame_stats.hpp"
#include "game/options.hpp"
#include "game/player_input.hpp"
#include "game/saves.hpp"
#include "sh4/runner.hpp"

namespace dm::game {

/// Whether the disc's bootstrap is a console's.
bool isConsoleDisc(const DiscIndex& index);

/// What the run reaches in the game program.
struct ConsoleRun {
    const Options& options;
    const DiscIndex& index;
    const DiscFiles& disc;
    FrameOutput& frames;
    FrameStats& stats;
    AudioOut& audio; ///< opened for kConsoleAudioFormat
    /// The player's keys and gamepad, for the console's controller (none:
    /// nothing held).
    const PlayerInput* input = nullptr;
    /// Where the memory card's file is kept (none: the card lives in memory).
    SaveStore* saves = nullptr;
    /// The disc's audio tracks (none: they play as silence).
    const DiscAudio* music = nullptr;
    /// A second controller in port B, played by the second gamepad.
    bool secondController = false;
    /// Draws the renders into the framebuffers on the screen on the display's
    /// graphics device, at this many times the console's resolution (0: all
    /// by the software renderer, into video RAM).
    int sceneScale = 0;
};

/// Boots the disc's program on the machine and runs it until it ends, the
/// player quits, --frames or --verify ends it, or a stop request comes.
/// Returns the game program's exit code, as runGame (game.hpp) says; throws
/// GameFault, one line, on a fault.
int runConsoleProgram(const ConsoleRun& run, zr::sh4::BlockRunner runBlock);

} // namespace dm::game
