#pragma once

#include "builder/build.hpp"
#include "gui/last_result.hpp"
#include "gui/log_queue.hpp"

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

namespace dm::gui {

struct MainWindow;

/// Messages the build worker posts to the main window.
inline constexpr UINT logMessage = WM_APP + 1;  ///< lines wait in the log queue
inline constexpr UINT stepMessage = WM_APP + 2; ///< wParam step, lParam -1; or wParam -1, lParam progress
inline constexpr UINT endMessage = WM_APP + 3;  ///< the build ended; the last result is filled in

/// The window's build: one at a time, run on a thread of its own that tells
/// the window how it goes through posted messages. Everything but the thread's
/// own run is called on the window thread.
class BuildWorker {
public:
    explicit BuildWorker(MainWindow& window) : window_(window) {}
    /// Waits for a build that is still running.
    ~BuildWorker() { join(); }
    BuildWorker(const BuildWorker&) = delete;
    BuildWorker& operator=(const BuildWorker&) = delete;

    /// Checks the window's fields and, if they are fine, saves them and starts
    /// the build. False when no build was started.
    bool start();
    /// While a build runs, asks it to stop; the window learns the outcome from
    /// the end message.
    void cancel();

    /// The window thread's side of the worker's messages.
    void takeLogLines();
    void showStepOrProgress(WPARAM wParam, LPARAM lParam);
    void finish();

    /// Waits for a build thread that was started, if any.
    void join();

    /// From a build's start until its end message is handled.
    bool running() const { return running_; }
    builder::Step currentStep() const { return currentStep_; }
    const LastResult& lastResult() const { return last_; }

private:
    void run(builder::Request request);
    void post(UINT message, WPARAM wParam, LPARAM lParam) const;
    int box(const std::wstring& message, UINT flags) const;
    bool inputsAccepted(const std::wstring& disc, const std::wstring& folder) const;
    void setStepLabel(const std::wstring& value) const;

    MainWindow& window_;
    // Shared with the build thread: the flag (atomic), the queue (its own
    // mutex), and the last result, written before the end message is posted
    // and read after it.
    std::atomic<bool> cancelFlag_{false};
    LogQueue logQueue_;
    LastResult last_;
    bool running_ = false;
    builder::Step currentStep_ = builder::Step::validate;
    std::thread thread_;
};

} // namespace dm::gui
