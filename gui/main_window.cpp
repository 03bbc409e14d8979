/*
 * Builds the main window and connects its controls to the build worker. One shared MainWindow
 * holds the handles and the worker; user commands go through onCommand, while the worker's posted
 * messages reach windowProc, which calls back into the worker on the window thread. After a change
 * that affects them, updateControlStates works out the hints and enabled buttons afresh from the
 * fields, the disk and the worker. createMainWindow must come before runMessageLoop.
 */
#include "gui/main_window.hpp"

#include "gui/file_dialog.hpp"
#include "gui/layout.hpp"
#include "gui/platform.hpp"
#include "gui/text_table.hpp"
#include "game/installed_names.hpp"

#include <commctrl.h>
#include <shellapi.h>

#include <filesystem>

namespace dm::gui {
namespace {

const wchar_t* const className = L"DuskmereRecompiler";

// A row's position is also its index in the window's control array and in layoutFor's result, so a
// row added or moved here must be matched there. Controls whose commands are not handled share id
// 0, and a null caption means applyTexts leaves the control's text alone.
struct ControlSpec {
    const wchar_t* windowClass;
    int id;
    DWORD style;
    const char* caption; ///< text-table key, or null
};

constexpr DWORD pathField = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD checkBox = WS_TABSTOP | BS_AUTOCHECKBOX;

// One row per control, in the order they are created (which is the Tab order).
const ControlSpec controlSpecs[controlCount] = {
    {L"STATIC", 0, 0, "intro"},
    {L"STATIC", 0, 0, "language"},
    {L"COMBOBOX", languageId, WS_TABSTOP | CBS_DROPDOWNLIST, nullptr},
    {L"STATIC", 0, 0, "disc"},
    {L"EDIT", discFieldId, pathField, nullptr},
    {L"BUTTON", discBrowseId, WS_TABSTOP | BS_PUSHBUTTON, "browse"},
    {L"STATIC", 0, 0, "folder"},
    {L"EDIT", folderFieldId, pathField, nullptr},
    {L"BUTTON", folderBrowseId, WS_TABSTOP | BS_PUSHBUTTON, "browse"},
    {L"BUTTON", savesBoxId, checkBox, "portable"},
    {L"STATIC", 0, 0, nullptr},
    {L"BUTTON", compilerBoxId, checkBox, "compiler"},
    {L"STATIC", 0, 0, nullptr},
    {L"BUTTON", recompileId, WS_TABSTOP | BS_DEFPUSHBUTTON, "recompile"},
    {L"BUTTON", cancelId, WS_TABSTOP, "cancel"},
    {L"BUTTON", openFolderId, WS_TABSTOP, "open"},
    {L"BUTTON", playId, WS_TABSTOP, "play"},
    {L"BUTTON", helpId, WS_TABSTOP, "help"},
    {L"STATIC", 0, 0, nullptr},
    {PROGRESS_CLASSW, 0, 0, nullptr},
    {L"STATIC", 0, 0, "details"},
    {L"EDIT", 0, WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, nullptr},
};

void setText(HWND control, const std::wstring& value) { ::SetWindowTextW(control, value.c_str()); }

void enable(HWND control, bool enabled) { ::EnableWindow(control, enabled ? TRUE : FALSE); }

void check(HWND control, bool checked) {
    ::SendMessageW(control, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Makes the controls in table order with no size, as layoutControls places them later, and stops
// at the first failure. The progress range of 0 to 1000 fits progressPosition, where 0.38 becomes
// 380.
bool createControls(HINSTANCE instance) {
    MainWindow& state = mainWindow();
    for (std::size_t i = 0; i < controlCount; ++i) {
        const ControlSpec& spec = controlSpecs[i];
        state.controls[i] = ::CreateWindowExW(0, spec.windowClass, L"", WS_CHILD | WS_VISIBLE | spec.style, 0, 0, 0, 0,
                                              state.window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(spec.id)),
                                              instance, nullptr);
        if (!state.controls[i]) return false;
        ::SendMessageW(state.controls[i], WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
    }
    // The order matters: index 0 is Portuguese and index 1 English, both for the selection set
    // below and in changeLanguage.
    for (const wchar_t* name : {L"Portugu\u00eas (Brasil)", L"English"}) {
        ::SendMessageW(state[Control::language], CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    }
    ::SendMessageW(state[Control::language], CB_SETCURSEL, englishSelected() ? 1 : 0, 0);
    ::SendMessageW(state[Control::progress], PBM_SETRANGE32, 0, 1000);
    ::SendMessageW(state[Control::log], EM_SETLIMITTEXT, 0, 0);
    return true;
}

// Setting a check box by message sends no click command, so the hints are not refreshed here.
// createMainWindow calls applyTexts afterwards, which does that.
void applyChoices(const MainWindow& state, const WindowChoices& choices) {
    setText(state[Control::discField], choices.disc);
    setText(state[Control::folderField], choices.folder);
    check(state[Control::savesBox], choices.portableSaves);
    check(state[Control::compilerBox], choices.portableCompiler);
}

void changeLanguage() {
    const LRESULT index = ::SendMessageW(mainWindow()[Control::language], CB_GETCURSEL, 0, 0);
    setEnglish(index != 0);
    // The settings are loaded again before saving so that the other keys are written back with the
    // new language.
    SettingsMap settings = loadSettings();
    settings[L"language"] = englishSelected() ? L"en-US" : L"pt-BR";
    saveSettings(settings);
    applyTexts();
}

void browse(Control field, ChooseMode mode, const char* titleKey) {
    const std::wstring chosen = chooseFile(mainWindow().window, mode, text(titleKey));
    // An empty path means cancelled or failed, and the field keeps what it had.
    if (!chosen.empty()) setText(mainWindow()[field], chosen);
}

void openShell(const std::wstring& target, const wchar_t* folder) {
    ::ShellExecuteW(mainWindow().window, L"open", target.c_str(), nullptr, folder, SW_SHOW);
}

// Handles commands from the controls and from the keyboard. The code tells a control's
// notifications apart and is checked only where a control sends several, such as the combobox and
// the folder field.
void onCommand(int id, int code) {
    MainWindow& state = mainWindow();
    switch (id) {
    case commandEnter:
    case recompileId: state.worker.start(); break;
    case commandEscape:
    case cancelId:
        // While a build runs, Escape and Cancel do the same. With no build, Escape closes the
        // window and Cancel does nothing.
        if (state.worker.running()) state.worker.cancel();
        else if (id == commandEscape) ::PostMessageW(state.window, WM_CLOSE, 0, 0);
        break;
    case languageId:
        if (code == CBN_SELCHANGE) changeLanguage();
        break;
    case discBrowseId: browse(Control::discField, ChooseMode::file, "disc"); break;
    case folderFieldId:
        // Runs on each edit of the folder, typed or set by the program. updateControlStates never
        // writes to this field, so it cannot set off another change.
        if (code == EN_CHANGE) state.updateControlStates();
        break;
    case folderBrowseId:
        browse(Control::folderField, ChooseMode::folder, "folder");
        state.updateControlStates();
        break;
    // The box switches itself before it reports the click, so the new state is already there to
    // read.
    case savesBoxId: state.updateControlStates(); break;
    case openFolderId: openShell(state.controlText(Control::folderField), nullptr); break;
    case playId: {
        const std::wstring program = state.installedProgramPath();
        // The button's state dates from the last updateControlStates, so the program may have gone
        // since. It is started with its own folder as the working directory.
        if (pathExists(program)) {
            openShell(program, std::filesystem::path(program).parent_path().c_str());
        }
        break;
    }
    case helpId:
        ::MessageBoxW(state.window, text("helptext").c_str(), text("help").c_str(), MB_ICONINFORMATION);
        break;
    default: break;
    }
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MainWindow& state = mainWindow();
    switch (message) {
    case WM_SIZE: layoutControls(LOWORD(lParam), HIWORD(lParam)); return 0;
    // This is the smallest size for the whole window, frame and caption included, not for the
    // client area.
    case WM_GETMINMAXINFO: reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {700, 560}; return 0;
    case WM_CLOSE:
        // A build in progress is only asked to stop; its end is reported first.
        if (state.worker.running()) state.worker.cancel();
        else ::DestroyWindow(window);
        return 0;
    // Posting the quit message is what ends runMessageLoop.
    case WM_DESTROY: ::PostQuitMessage(0); return 0;
    case WM_COMMAND: onCommand(LOWORD(wParam), HIWORD(wParam)); return 0;
    case logMessage: state.worker.takeLogLines(); return 0;
    case stepMessage: state.worker.showStepOrProgress(wParam, lParam); return 0;
    case endMessage: state.worker.finish(); return 0;
    default: return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

// Makes the font the system uses in message boxes. The caller owns it; on null the controls fall
// back to the system font.
HFONT messageFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return nullptr;
    return ::CreateFontIndirectW(&metrics.lfMessageFont);
}

} // namespace

// The state is built on the first call and every caller gets the same object. windowProc relies on
// this, as it already runs while CreateWindowExW is creating the window.
MainWindow& mainWindow() {
    static MainWindow state;
    return state;
}

std::wstring MainWindow::controlText(Control control) const {
    const HWND handle = (*this)[control];
    // One character more than the reported length leaves room for the terminator. The resize then
    // cuts the string to the count actually copied, so an empty field gives an empty string.
    std::wstring value(static_cast<std::size_t>(::GetWindowTextLengthW(handle)) + 1, L'\0');
    value.resize(static_cast<std::size_t>(::GetWindowTextW(handle, value.data(), static_cast<int>(value.size()))));
    return value;
}

bool MainWindow::isChecked(Control control) const {
    return ::SendMessageW((*this)[control], BM_GETCHECK, 0, 0) == BST_CHECKED;
}

std::wstring MainWindow::installedProgramPath() const {
    const std::wstring folder = controlText(Control::folderField);
    // Without this, an empty field would give a relative path, looked up in the current directory.
    if (folder.empty()) return {};
    return (std::filesystem::path(folder) / game::kInstallFolder / game::kGameProgram).wstring();
}

// Controls are created in order and creation stops at a failure, so a handle in the last place
// means that all of them exist.
void layoutControls(int width, int height) {
    const MainWindow& state = mainWindow();
    if (!state.controls.back()) return; // sizes sent while the window is being made
    const auto rects = layoutFor(width, height);
    for (std::size_t i = 0; i < controlCount; ++i) {
        ::MoveWindow(state.controls[i], rects[i].left, rects[i].top, rects[i].width, rects[i].height, TRUE);
    }
}

void applyTexts() {
    MainWindow& state = mainWindow();
    ::SetWindowTextW(state.window, text("title").c_str());
    for (std::size_t i = 0; i < controlCount; ++i) {
        if (controlSpecs[i].caption) ::SetWindowTextW(state.controls[i], text(controlSpecs[i].caption).c_str());
    }
    // During a build the label names the current step instead of the ready text.
    setText(state[Control::stepLabel], state.worker.running() ? stepText(state.worker.currentStep()) : text("ready"));
    state.updateControlStates();
}

// Works everything out from scratch, so it can be called at any time once the controls exist.
// Whoever changes the folder, the saves box or the worker's running state must call it, or the
// hints and buttons stay out of date.
void MainWindow::updateControlStates() const {
    const bool running = worker.running();
    const std::wstring folder = controlText(Control::folderField);
    const std::filesystem::path portableSaves = std::filesystem::path(folder) / game::kInstallFolder / game::kSavesFolder;
    const std::wstring savesHint =
        isChecked(Control::savesBox) ? text("saves.portable") + portableSaves.wstring() : text("saves.documents");
    setText((*this)[Control::savesHint], savesHint);
    setText((*this)[Control::compilerHint], text(visualStudioPresent() ? "compiler.vs" : "compiler.novs"));
    // Play needs the installed program on disk and no running build, while Open folder needs only
    // the folder and stays usable during a build.
    enable((*this)[Control::play], !folder.empty() && pathExists(installedProgramPath()) && !running);
    enable((*this)[Control::openFolder], pathExists(folder));
    enable((*this)[Control::recompile], !running);
    enable((*this)[Control::cancel], running);
    for (const Control input : {Control::language, Control::discField, Control::folderField, Control::discBrowse,
                                Control::folderBrowse, Control::savesBox, Control::compilerBox}) {
        enable((*this)[input], !running);
    }
    enable((*this)[Control::help], true);
}

// Creates the window, its font and its controls, in that order because each control receives the
// font as it is made. The choices go in before the texts, since the hints depend on them. False
// means a step failed and the message loop must not be run.
bool createMainWindow(HINSTANCE instance, const WindowChoices& choices, bool automatic) {
    MainWindow& state = mainWindow();
    state.automatic = automatic;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
    // Windows expects a system colour given as a class brush to have 1 added to its index.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = className;
    if (!::RegisterClassExW(&windowClass)) return false;

    state.window = ::CreateWindowExW(0, className, L"Duskmere Recompiler", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                     CW_USEDEFAULT, 760, 640, nullptr, nullptr, instance, nullptr);
    if (!state.window) return false;
    state.font = messageFont();
    if (!createControls(instance)) return false;
    applyChoices(state, choices);
    applyTexts();
    ::ShowWindow(state.window, SW_SHOWDEFAULT);
    ::UpdateWindow(state.window);
    RECT client{};
    ::GetClientRect(state.window, &client);
    // The controls still need a place, as a size message sent before they existed was ignored. The
    // 760 by 640 above is the outer size, so the client area has to be asked for.
    layoutControls(client.right, client.bottom);
    if (automatic && !state.worker.start()) {
        // Refused inputs (the box said why) end an automatic run: nobody is there to fix them.
        ::PostMessageW(state.window, WM_CLOSE, 0, 0);
    }
    return true;
}

void runMessageLoop() {
    const HWND window = mainWindow().window;
    MSG message;
    // The result is 0 for the quit message and -1 for an error; both end the loop.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        // F1 goes to whichever control has the focus, so it is caught here before it is
        // dispatched.
        if (message.message == WM_KEYDOWN && message.wParam == VK_F1 &&
            (message.hwnd == window || ::IsChild(window, message.hwnd))) {
            ::SendMessageW(window, WM_COMMAND, helpId, 0);
            continue;
        }
        // Gives an ordinary window a dialog's Tab, Enter and Escape keys. A message it handles has
        // already been dispatched and must not be sent on again.
        if (::IsDialogMessageW(window, &message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

} // namespace dm::gui
