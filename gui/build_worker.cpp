/*
 * Runs a build on a background thread and shows its course in the window. start() gathers the
 * choices and launches run(), whose callbacks only post messages; takeLogLines(),
 * showStepOrProgress() and finish() then update the controls. Log text travels through logQueue_
 * and the outcome through last_, each filled before its message is posted.
 */
#include "gui/build_worker.hpp"

#include "builder/port/text_encoding.hpp"
#include "gui/main_window.hpp"
#include "gui/platform.hpp"
#include "gui/text_table.hpp"

#include <commctrl.h>

#include <filesystem>

namespace dm::gui {
namespace {

using builder::Step;

void appendLogLine(HWND log, const std::wstring& line) {
    // Placing both ends of the selection after the last character makes the replacement below an
    // insertion at the end.
    const int end = ::GetWindowTextLengthW(log);
    ::SendMessageW(log, EM_SETSEL, end, end);
    ::SendMessageW(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>((line + L"\r\n").c_str()));
}

} // namespace

// Posting returns at once, whereas a sent message would wait for the window's thread and could
// deadlock while that thread is in join().
void BuildWorker::post(UINT message, WPARAM wParam, LPARAM lParam) const {
    ::PostMessageW(window_.window, message, wParam, lParam);
}

void BuildWorker::run(builder::Request request) {
    builder::Callbacks callbacks;
    // Steps and progress share one message: an lParam of -1 marks a step held in wParam, and
    // otherwise lParam is the bar's position.
    callbacks.onStep = [this](Step step) { post(stepMessage, static_cast<WPARAM>(step), -1); };
    callbacks.onProgress = [this](double fraction) {
        post(stepMessage, static_cast<WPARAM>(-1), progressPosition(fraction));
    };
    callbacks.onLog = [this](const std::string& line) {
        // The line is queued before the message goes out, so it is there when the message is
        // handled, and the message carries no pointer to free.
        logQueue_.append(port::fromUtf8(line));
        post(logMessage, 0, 0);
    };
    // Must be stored before the end message is posted, because finish() reads it without a lock.
    last_ = lastResultOf(builder::build(request, callbacks));
    post(endMessage, 0, 0);
}

int BuildWorker::box(const std::wstring& message, UINT flags) const {
    return ::MessageBoxW(window_.window, message.c_str(), text("title").c_str(), flags);
}

/// The fields' values, or nothing after telling the user what is missing.
bool BuildWorker::inputsAccepted(const std::wstring& disc, const std::wstring& folder) const {
    if (disc.empty() || !pathExists(disc)) {
        box(text("need.disc"), MB_ICONWARNING);
        return false;
    }
    if (folder.empty()) {
        box(text("need.folder"), MB_ICONWARNING);
        return false;
    }
    // An automatic run goes on without asking; otherwise any answer but Yes keeps the build from
    // starting.
    const std::wstring installed = window_.installedProgramPath();
    if (!window_.automatic && pathExists(installed)) {
        return box(text("existing"), MB_ICONQUESTION | MB_YESNO) == IDYES;
    }
    return true;
}

void BuildWorker::setStepLabel(const std::wstring& value) const {
    ::SetWindowTextW(window_[Control::stepLabel], value.c_str());
}

// Returns false, with settings and controls untouched, when a build is already running or the
// inputs are not accepted.
bool BuildWorker::start() {
    if (running_) return false;
    WindowChoices choices{window_.controlText(Control::discField), window_.controlText(Control::folderField),
                          window_.isChecked(Control::savesBox), window_.isChecked(Control::compilerBox)};
    if (!inputsAccepted(choices.disc, choices.folder)) return false;

    builder::Request request;
    request.discPath = std::filesystem::path(choices.disc);
    request.outputFolder = std::filesystem::path(choices.folder);
    request.saves = choices.portableSaves ? builder::SavesLocation::installation : builder::SavesLocation::documents;
    request.portableCompiler = choices.portableCompiler;
    // The build reads the flag through this pointer, so the worker has to outlive the thread.
    request.cancel = &cancelFlag_;

    SettingsMap settings = loadSettings();
    recordChoices(settings, choices);
    saveSettings(settings);

    // A cancelled run leaves the flag set, so it is cleared before the new thread can see it.
    cancelFlag_.store(false);
    running_ = true;
    currentStep_ = Step::validate;
    ::SendMessageW(window_[Control::progress], PBM_SETPOS, 0, 0);
    ::SetWindowTextW(window_[Control::log], L"");
    logQueue_.clear();
    window_.updateControlStates();
    // A finished thread stays joinable until it is joined, and assigning to a joinable std::thread
    // would end the program.
    join();
    thread_ = std::thread([this, request = std::move(request)]() mutable { run(std::move(request)); });
    return true;
}

// Only raises the flag; running_ stays true until finish(), so no second build can start
// meanwhile.
void BuildWorker::cancel() {
    if (running_) cancelFlag_.exchange(true);
}

// May find more lines than the one whose message led here, as the thread keeps adding to the
// queue.
void BuildWorker::takeLogLines() {
    const HWND log = window_[Control::log];
    for (const std::wstring& line : logQueue_.takeAll()) appendLogLine(log, line);
}

void BuildWorker::showStepOrProgress(WPARAM wParam, LPARAM lParam) {
    if (lParam == -1) {
        currentStep_ = static_cast<Step>(wParam);
        setStepLabel(stepText(currentStep_));
    } else {
        ::SendMessageW(window_[Control::progress], PBM_SETPOS, static_cast<WPARAM>(lParam), 0);
    }
}

void BuildWorker::finish() {
    // Changed before the controls are updated, in the same order as in start().
    running_ = false;
    window_.updateControlStates();
    if (last_.ok) {
        ::SendMessageW(window_[Control::progress], PBM_SETPOS, 1000, 0);
        setStepLabel(stepText(Step::done));
    } else if (last_.cancelled) {
        setStepLabel(text("cancelled"));
    } else {
        setStepLabel(stepText(last_.step) + L": " + port::fromUtf8(last_.error));
    }
    // An automatic run closes the window instead of showing a message box that someone would have
    // to answer.
    if (window_.automatic) {
        ::DestroyWindow(window_.window);
    } else if (last_.ok) {
        box(text("done") + last_.installedExe.parent_path().wstring(), MB_ICONINFORMATION);
    } else if (last_.cancelled) {
        box(text("cancelled"), MB_ICONINFORMATION);
    } else {
        box(errorText(last_, std::filesystem::path(window_.controlText(Control::folderField))), MB_ICONERROR);
    }
}

// Blocks until run() returns; does nothing when no thread was started or it was joined before.
void BuildWorker::join() {
    if (thread_.joinable()) thread_.join();
}

} // namespace dm::gui
