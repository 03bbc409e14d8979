#pragma once
// The ten system calls a game makes with trapa #0x20 to #0x29: arguments in
// r4 to r7, the result in r0, nothing else changed, execution going on after
// the trapa. Addresses are SH-4 addresses in any RAM mirror. The numbers and
// values are the guest programs' own header's (guest/contract.h).
#include "game/audio_out.hpp"
#include "game/disc_files.hpp"
#include "game/frame_output.hpp"
#include "game/frame_stats.hpp"
#include "game/guest/contract.h"
#include "game/player_input.hpp"
#include "game/saves.hpp"
#include "sh4/image.hpp"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>

namespace dm::game {

inline constexpr std::uint32_t kCallExit = KIT_CALL_EXIT;
inline constexpr std::uint32_t kCallWrite = KIT_CALL_WRITE;
inline constexpr std::uint32_t kCallFileSize = KIT_CALL_FILE_SIZE;
inline constexpr std::uint32_t kCallFileRead = KIT_CALL_FILE_READ;
inline constexpr std::uint32_t kCallPresent = KIT_CALL_PRESENT;
inline constexpr std::uint32_t kCallInput = KIT_CALL_INPUT;
inline constexpr std::uint32_t kCallTicks = KIT_CALL_TICKS;
inline constexpr std::uint32_t kCallAudio = KIT_CALL_AUDIO;
inline constexpr std::uint32_t kCallSaveRead = KIT_CALL_SAVE_READ;
inline constexpr std::uint32_t kCallSaveWrite = KIT_CALL_SAVE_WRITE;
/// r0 of a call that found no such file or save, or could not write one.
inline constexpr std::uint32_t kNoSuchFile = KIT_FAILED;
/// Longest disc path a game may pass (the disc's own paths are shorter).
inline constexpr std::size_t kMaxPath = KIT_MAX_PATH;

/// What the calls reach.
struct GameServices {
    const DiscFiles& disc;
    SaveStore& saves;
    FrameOutput& frames;
    PlayerInput& input;
    AudioOut& audio;
    FrameStats& stats;
    std::FILE* out = stdout; ///< stream 1 of the write call
    std::FILE* err = stderr; ///< stream 2
};

class SystemCalls {
public:
    explicit SystemCalls(GameServices services);

    /// Serves trapa #number at s.pc. On return r0 holds the result and s.pc
    /// the next instruction; exit, quitting, the end of --verify and a stop
    /// request (stop_request.hpp) set s.halted. Throws GameFault naming the
    /// call and its pc on a bad address, a bad argument or an unknown call.
    void serve(zr::sh4::Sh4State& s, zr::sh4::Sh4Bus& bus, std::uint32_t number);

    /// The exit call's code, once the game made it.
    std::optional<int> exitCode() const { return exitCode_; }
    /// Whether a stop request halted the game.
    bool stopped() const { return stopped_; }

private:
    std::uint32_t call(zr::sh4::Sh4State& s, zr::sh4::Sh4Bus& bus, std::uint32_t number);
    std::uint32_t write(zr::sh4::Sh4State& s, zr::sh4::Sh4Bus& bus);
    std::uint32_t fileSize(zr::sh4::Sh4State& s, zr::sh4::Sh4Bus& bus);
    std::uint32_t fileRead(zr::sh4::Sh4State& s, zr::sh4::Sh4Bus& bus);
    std::uint32_t present(zr::sh4::Sh4State& s, zr::sh4::Sh4Bus& bus);
    std::uint32_t input();
    std::uint32_t audio(zr::sh4::Sh4State& s, zr::sh4::Sh4Bus& bus);
    std::uint32_t saveRead(zr::sh4::Sh4State& s, zr::sh4::Sh4Bus& bus);
    std::uint32_t saveWrite(zr::sh4::Sh4State& s, zr::sh4::Sh4Bus& bus);
    const DiscEntry* discFile(zr::sh4::Sh4Bus& bus, std::uint32_t address);

    GameServices services_;
    std::chrono::steady_clock::time_point start_;
    std::optional<int> exitCode_;
    bool stopped_ = false;
};

/// The call's name for messages ("present"), or empty for an unknown number.
const char* systemCallName(std::uint32_t number);

} // namespace dm::game
