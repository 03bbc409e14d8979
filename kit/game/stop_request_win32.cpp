// Stop requests on Windows: the console's events (Ctrl+C, Ctrl+Break, the
// console closing, log-off, shut-down) arrive on a thread of their own that
// the system starts; the window's end-of-session messages arrive through
// requestStop. Both set an event, on which the game's waits sleep.
#include "game/stop_request.hpp"

#include <windows.h>

#include <atomic>
#include <chrono>

namespace dm::game {
namespace {

constexpr int kStopCode = static_cast<int>(kWindowsStopExitCode);

std::atomic<int> requestedCode{0};
std::atomic<const char*> requestedWhat{nullptr};

/// Set at the first request; the waits wake on it. Never closed: handlers
/// may run until the process ends.
HANDLE stopEvent() {
    static const HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return event;
}

/// How long a close, log-off or shut-down handler holds the process: the
/// system ends it once the handler returns, so the handler waits for the
/// game to end itself (which ends this thread too). Windows allows 5 s for a
/// console closing and more for the others.
constexpr DWORD kHoldMilliseconds = 10'000;

BOOL WINAPI onConsoleEvent(DWORD type) {
    switch (type) {
    case CTRL_C_EVENT: requestStop(kStopCode, "Ctrl+C"); return TRUE;
    case CTRL_BREAK_EVENT: requestStop(kStopCode, "Ctrl+Break"); return TRUE;
    case CTRL_CLOSE_EVENT: requestStop(kStopCode, "the console closing"); break;
    case CTRL_LOGOFF_EVENT: requestStop(kStopCode, "log-off"); break;
    case CTRL_SHUTDOWN_EVENT: requestStop(kStopCode, "shut-down"); break;
    default: return FALSE;
    }
    ::Sleep(kHoldMilliseconds);
    return TRUE;
}

} // namespace

void watchStopRequests() {
    stopEvent();
    // A process started with Ctrl+C switched off (a new process group) gets
    // no CTRL_C_EVENT in its handlers: that choice of its starter stands.
    ::SetConsoleCtrlHandler(&onConsoleEvent, TRUE);
}

void requestStop(int code, const char* what) {
    int none = 0;
    if (requestedCode.compare_exchange_strong(none, code)) requestedWhat.store(what);
    ::SetEvent(stopEvent());
}

bool stopRequested() { return requestedCode.load() != 0; }

int stopExitCode() { return requestedCode.load(); }

std::string stopReason() {
    const char* what = requestedWhat.load();
    return requestedCode.load() == 0 ? std::string() : what != nullptr ? what : "a request";
}

bool sleepUntilStopRequested(std::chrono::steady_clock::time_point deadline) {
    while (!stopRequested()) {
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) return false;
        const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        if (::WaitForSingleObject(stopEvent(), static_cast<DWORD>(milliseconds)) == WAIT_OBJECT_0) break;
    }
    return true;
}

} // namespace dm::game
