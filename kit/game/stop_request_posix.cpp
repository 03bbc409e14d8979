// Stop requests on Linux: SIGINT, SIGTERM and SIGHUP. The handler only
// records the signal in a lock-free atomic, which is all a signal handler may
// safely do here: the game's own loop sees it between system calls, and its
// waits look at it while they sleep.
#include "game/stop_request.hpp"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <thread>

namespace dm::game {
namespace {

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler writes it");

/// The exit code of the first request, as a shell reports a program that a
/// signal ended: 128 + the signal's number. 0 while there is none.
std::atomic<int> requestedCode{0};
std::atomic<const char*> requestedWhat{nullptr};

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void onStopSignal(int number) {
    int none = 0;
    requestedCode.compare_exchange_strong(none, 128 + number);
}

const char* signalName(int number) {
    switch (number) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
    }
}

/// How often a sleeping wait looks at the flag: the handler cannot wake it.
constexpr auto kLookEvery = std::chrono::milliseconds(5);

} // namespace

void watchStopRequests() {
    for (const int number : kSignals) {
        struct sigaction previous {};
        if (::sigaction(number, nullptr, &previous) != 0) continue;
        if ((previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = &onStopSignal;
        sigemptyset(&action.sa_mask);
        // Whatever the signal interrupts (a read, a write, a driver's wait)
        // goes on: the request is honoured at the next system call.
        action.sa_flags = SA_RESTART;
        ::sigaction(number, &action, nullptr);
    }
}

void requestStop(int code, const char* what) {
    int none = 0;
    if (requestedCode.compare_exchange_strong(none, code)) requestedWhat.store(what);
}

bool stopRequested() { return requestedCode.load() != 0; }

int stopExitCode() { return requestedCode.load(); }

std::string stopReason() {
    const int code = requestedCode.load();
    if (code == 0) return {};
    const char* what = requestedWhat.load();
    return what != nullptr ? what : signalName(code - 128);
}

bool sleepUntilStopRequested(std::chrono::steady_clock::time_point deadline) {
    while (!stopRequested()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return false;
        std::this_thread::sleep_until(std::min(deadline, now + kLookEvery));
    }
    return true;
}

} // namespace dm::game
