/*
 * Runs an installed game from its folder to an exit code. A Session loads the settings, saves and
 * disc and ties display, input and sound to the system calls. A console disc goes to
 * runConsoleProgram(); for other discs the boot file is loaded and runUntil() runs the translated
 * code, whose trapa instructions are served by the session's SystemCalls. finish() then turns the
 * way the run ended into the exit code, and a std::exception on the way becomes one printed line
 * and kFaultExitCode.
 */
#include "game/game.hpp"

#include "game/boot.hpp"
#include "game/console_run.hpp"
#include "game/controls.hpp"
#include "game/disc_files.hpp"
#include "game/disc_index.hpp"
#include "game/fault.hpp"
#include "game/overlay.hpp"
#include "game/png_file.hpp"
#include "game/saves.hpp"
#include "game/settings.hpp"
#include "game/stop_request.hpp"
#include "game/stop_watchdog.hpp"
#include "game/system_calls.hpp"
#include "game/text_file.hpp"

#include <chrono>
#include <cstdio>

namespace dm::game {
namespace {

std::unique_ptr<SaveStore> openSaves(const std::filesystem::path& folder, bool verify) {
    // No default: the builder writes instalacao.toml when the player chose.
    const SaveLocation location = loadPlayerFile(folder / kInstallationFile, std::nullopt, parseSaveLocation);
    std::filesystem::path saves;
    try {
        // Worked out under --verify as well, so a saves folder that cannot be found fails the
        // check too.
        saves = savesFolder(folder, location);
    } catch (const std::exception& e) {
        throw GameFault(std::string("cannot find the saves folder: ") + e.what());
    }
    if (verify) return std::make_unique<MemorySaves>(saves);
    return std::make_unique<FolderSaves>(saves);
}

/// Everything a run holds, made in the order the game needs it.
struct Session {
    // Members are made in the order of their declarations, whatever the order of this list. Each
    // one may use only those declared above it: disc and audio need index, and frames needs
    // settings, input, index and stats.
    Session(const Options& options, const std::filesystem::path& folder, const Platform& platform)
        : settings(loadSettings(folder)), input(loadControls(folder), settings.deadZone), saves(openSaves(folder, options.verify)),
          index(readDiscIndex(folder / "data" / "disc.index")), disc(folder / "data" / "files", index.files),
          music(folder / "data" / "audio"),
          audio(platform.openAudio(options.mute || options.verify, settings.volume,
                                   isConsoleDisc(index) ? kConsoleAudioFormat : kKitAudioFormat)),
          frames(frameOptions(options), platform.openDisplay, input, stats, platform.openGamepads),
          calls(GameServices{disc, *saves, frames, input, *audio, stats}) {}

    // Called from the constructor while the Session is half made, so it may read only members
    // declared before frames.
    FrameOptions frameOptions(const Options& options) const {
        FrameOptions out;
        out.display.scale = settings.scale;
        out.display.fullScreen = settings.fullScreen;
        out.verify = options.verify;
        // A console program's frames come from the machine, which keeps their
        // pace and counts them itself.
        const bool console = isConsoleDisc(index);
        out.noWait = options.noWait || console;
        out.frameLimit = console ? 0 : options.frames;
        // Built once at the start; the overlay goes on showing these lines, with the pad's line
        // added at each frame.
        out.overlayLines = overlayText(input.controls(), settings);
        return out;
    }

    Settings settings;
    PlayerInput input;
    std::unique_ptr<SaveStore> saves;
    DiscIndex index;
    DiscFiles disc;
    DiscAudio music;
    std::unique_ptr<AudioOut> audio;
    FrameStats stats;
    // Holds references to input and stats. Members are destroyed in reverse order, so frames goes
    // before both of them.
    FrameOutput frames;
    SystemCalls calls;
};

// Adds the place to errors that do not explain themselves: "x" at pc 0x8C010000 becomes "x (in the
// code entered at pc 0x8C010000)". The two types tested here keep their own text.
std::string runMessage(const std::exception& e, const zr::sh4::Sh4State& s) {
    if (dynamic_cast<const GameFault*>(&e) || dynamic_cast<const zr::sh4::NoCodeError*>(&e)) return e.what();
    return std::string(e.what()) + " (in the code entered at pc " + hex32(s.pc) + ")";
}

void writeScreenshot(const Options& options, const Session& session) {
    if (options.screenshot.empty()) return;
    unsigned width = 0, height = 0;
    const std::vector<std::uint32_t> frame = session.frames.lastFrame(width, height);
    if (frame.empty()) {
        std::fprintf(stderr, "Duskmere: no frame was shown, so there is no screenshot\n");
        // A run without a frame only gets this line; its exit code stays as it was.
        return;
    }
    writePng(options.screenshot, frame.data(), width, height);
}

// The order of the tests decides which ending counts: a stop request comes before a failed check,
// then the reason noted by the frames, and last the game's own code. Statistics and screenshot
// come first, so they are written for all of these endings.
int finish(const Options& options, Session& session, const zr::sh4::Sh4State& s) {
    if (options.stats || options.frames != 0) std::fprintf(stderr, "Duskmere: %s\n", session.stats.summary().c_str());
    writeScreenshot(options, session);
    if (session.calls.stopped()) {
        std::fprintf(stderr, "Duskmere: ended by %s\n", stopReason().c_str());
        return stopExitCode();
    }
    const FrameEnd end = session.frames.ended();
    if (options.verify && end != FrameEnd::Verified) {
        // Without a code passed to exit, the game has returned from its entry, and r0 holds the
        // return value by the SH-4 calling convention. The code is only printed here: a game that
        // exits with 3 before its first frame still gives 1.
        const int code = session.calls.exitCode().value_or(static_cast<int>(s.r[0]));
        std::fprintf(stderr, "Duskmere: verify failed: the game ended (exit code %d) before its first frame\n", code);
        return 1;
    }
    if (end != FrameEnd::None) return 0;
    return session.calls.exitCode().value_or(static_cast<int>(s.r[0]));
}

/// How long a stop request may wait for the game's next system call before
/// the watchdog ends the process.
constexpr std::chrono::milliseconds kStopGrace{500};

} // namespace

int runGame(const Options& options, const std::filesystem::path& folder, const Platform& platform,
            zr::sh4::BlockRunner runBlock) {
    zr::sh4::Sh4State s;
    try {
        Session session(options, folder, platform);
        if (isConsoleDisc(session.index)) {
            // Returns without finish(), the bus or the watchdog, which belong to the other kind of
            // disc. The last value is 0 unless settings.gpuRender is on.
            return runConsoleProgram({options, session.index, session.disc, session.frames, session.stats,
                                      *session.audio, &session.input, session.saves.get(), &session.music,
                                      session.settings.secondController,
                                      session.settings.gpuRender ? session.settings.internalScale : 0},
                                     runBlock);
        }
        zr::sh4::Sh4Bus bus;
        const BootImage boot = loadBootFile(session.index, session.disc, bus);
        setStartState(s);
        StopWatchdog watchdog(kStopGrace);
        // Captures session, bus and watchdog by reference. They are destroyed before s, so s must
        // not run code after this block.
        s.on_trapa = [&](zr::sh4::Sh4State& state, std::uint32_t number) {
            // Lives until the handler returns, also when serve() throws, so the watchdog can tell
            // a call in progress from running code.
            const StopWatchdog::Call call(watchdog);
            session.calls.serve(state, bus, number);
            if (session.calls.stopped()) watchdog.stopping();
        };
        s.on_sleep = [](zr::sh4::Sh4State&) {}; // no interrupts: go on after the sleep
        std::fprintf(stderr, "Duskmere: %s\n", session.audio->description().c_str());
        try {
            zr::sh4::runUntil(runBlock, s, bus, {kBootAddress, boot.size}, kReturnAddress);
        } catch (const std::exception& e) {
            // Wrapped here because s still holds the pc of the failure; the outer handler only
            // prints the text.
            throw GameFault(runMessage(e, s));
        }
        return finish(options, session, s);
    } catch (const std::exception& e) {
        // Flushed first so that lines already printed come before the error when both streams go
        // to one place.
        std::fflush(stdout);
        std::fprintf(stderr, "Duskmere: %s\n", e.what());
        return kFaultExitCode;
    }
}

} // namespace dm::game
