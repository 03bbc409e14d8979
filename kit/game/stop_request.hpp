#pragma once
// Requests from outside the game to end it, which the game honours between
// two system calls, never in the middle of one (a save being written is
// finished first). On Linux they are SIGINT (Ctrl+C), SIGTERM and SIGHUP (the
// terminal closed); on Windows the console's Ctrl+C, Ctrl+Break, close,
// log-off and shut-down events and the window's end-of-session messages.
#include <chrono>
#include <string>

namespace dm::game {

/// What a game ended by a request exits with on Windows, for every kind of
/// request: STATUS_CONTROL_C_EXIT, which Windows itself gives a console
/// program that Ctrl+C ends.
inline constexpr unsigned kWindowsStopExitCode = 0xC000013Au;

/// Turns the platform's stop requests into a flag the game polls, from now
/// on. On Linux a signal whose disposition the game inherited as ignored
/// stays ignored: a background job's SIGINT and nohup's SIGHUP are meant to
/// be. Call it once, before anything (SDL2 included) installs handlers.
void watchStopRequests();

/// Asks the game to end, as the platform's requests do; `code` is the exit
/// code and `what` (a string literal) names the request in the game's last
/// line. The first request wins. Safe from any thread.
void requestStop(int code, const char* what);

/// Whether the game has been asked to end.
bool stopRequested();

/// The exit code of the first request (0 while there is none).
int stopExitCode();

/// The first request's name ("SIGINT", "Ctrl+C"), or empty while there is none.
std::string stopReason();

/// Sleeps until `deadline`, or less when a stop is requested meanwhile (or
/// was before). Returns whether a stop has been requested.
bool sleepUntilStopRequested(std::chrono::steady_clock::time_point deadline);

} // namespace dm::game
