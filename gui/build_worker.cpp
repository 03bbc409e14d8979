#include "gui/build_worker.hpp"

#include "builder/port/text_encoding.hpp"
#include "gui/log_queue.hpp"
#include "gui/main_window.hpp"
#include "gui/platform.hpp"
#include "gui/text_table.hpp"

#include <commctrl.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace dm::gui {
namespace {

using builder::Step;

// Shared with the worker: the flag (atomic), the queue (its own mutex), and
// the last result, written before the end message is posted and read after it.
std::atomic<bool> cancelFlag{false};
LogQueue logQueue;
LastResult last;
std::thread worker;

void post(UINT message, WPARAM wParam, LPARAM lParam) { ::PostMessageW(mainWindow().window, message, wParam, lParam); }

void runWorker(builder::Request request) {
    builder::Callbacks callbacks;
    callbacks.onStep = [](Step step) { post(stepMessage, static_cast<WPARAM>(step), -1); };
    callbacks.onProgress = [](double fraction) {
        post(stepMessage, static_cast<WPARAM>(-1), progressPosition(fraction));
    };
    callbacks.onLog = [](const std::string& line) {
        logQueue.append(port::fromUtf8(line));
        post(logMessage, 0, 0);
    };
    last = lastResultOf(builder::build(request, callbacks));
    post(endMessage, 0, 0);
}

int box(const std::wstring& message, UINT flags) {
    return ::MessageBoxW(mainWindow().window, message.c_str(), text("title").c_str(), flags);
}

/// The fields' values, or nothing after telling the user what is missing.
bool inputsAccepted(const std::wstring& disc, const std::wstring& folder) {
    if (disc.empty() || !pathExists(disc)) {
        box(text("need.disc"), MB_ICONWARNING);
        return false;
    }
    if (folder.empty()) {
        box(text("need.folder"), MB_ICONWARNING);
        return false;
    }
    const std::wstring installed = installedProgramPath();
    if (!mainWindow().automatic && pathExists(installed)) {
        return box(text("existing"), MB_ICONQUESTION | MB_YESNO) == IDYES;
    }
    return true;
}

void appendLogLine(HWND log, const std::wstring& line) {
    const int end = ::GetWindowTextLengthW(log);
    ::SendMessageW(log, EM_SETSEL, end, end);
    ::SendMessageW(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>((line + L"\r\n").c_str()));
}

void setStepLabel(const std::wstring& value) { ::SetWindowTextW(mainWindow()[Control::stepLabel], value.c_str()); }

} // namespace

bool startBuild() {
    MainWindow& state = mainWindow();
    if (state.running) return false;
    WindowChoices choices{controlText(Control::discField), controlText(Control::folderField),
                          isChecked(Control::savesBox), isChecked(Control::compilerBox)};
    if (!inputsAccepted(choices.disc, choices.folder)) return false;

    builder::Request request;
    request.discPath = std::filesystem::path(choices.disc);
    request.outputFolder = std::filesystem::path(choices.folder);
    request.saves = choices.portableSaves ? builder::SavesLocation::installation : builder::SavesLocation::documents;
    request.portableCompiler = choices.portableCompiler;
    request.cancel = &cancelFlag;

    SettingsMap settings = loadSettings();
    recordChoices(settings, choices);
    saveSettings(settings);

    cancelFlag.store(false);
    state.running = true;
    state.currentStep = Step::validate;
    ::SendMessageW(state[Control::progress], PBM_SETPOS, 0, 0);
    ::SetWindowTextW(state[Control::log], L"");
    logQueue.clear();
    updateControlStates();
    joinWorker();
    worker = std::thread(runWorker, std::move(request));
    return true;
}

void cancelBuild() {
    if (mainWindow().running) cancelFlag.exchange(true);
}

void takeLogLines() {
    const HWND log = mainWindow()[Control::log];
    for (const std::wstring& line : logQueue.takeAll()) appendLogLine(log, line);
}

void showStepOrProgress(WPARAM wParam, LPARAM lParam) {
    MainWindow& state = mainWindow();
    if (lParam == -1) {
        state.currentStep = static_cast<Step>(wParam);
        setStepLabel(stepText(state.currentStep));
    } else {
        ::SendMessageW(state[Control::progress], PBM_SETPOS, static_cast<WPARAM>(lParam), 0);
    }
}

void finishBuild() {
    MainWindow& state = mainWindow();
    state.running = false;
    updateControlStates();
    if (last.ok) {
        ::SendMessageW(state[Control::progress], PBM_SETPOS, 1000, 0);
        setStepLabel(stepText(Step::done));
    } else if (last.cancelled) {
        setStepLabel(text("cancelled"));
    } else {
        setStepLabel(stepText(last.step) + L": " + port::fromUtf8(last.error));
    }
    if (state.automatic) {
        ::DestroyWindow(state.window);
    } else if (last.ok) {
        box(text("done") + last.installedExe.parent_path().wstring(), MB_ICONINFORMATION);
    } else if (last.cancelled) {
        box(text("cancelled"), MB_ICONINFORMATION);
    } else {
        box(errorText(last, std::filesystem::path(controlText(Control::folderField))), MB_ICONERROR);
    }
}

void joinWorker() {
    if (worker.joinable()) worker.join();
}

const LastResult& lastResult() { return last; }

} // namespace dm::gui
