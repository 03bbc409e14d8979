// Test helper for the window builder under Wine. Run with commands, one per
// line on standard input, each answered by one line on standard output:
//
//   find SECONDS          wait for the main window; "ok" or "timeout"
//   size                  outer width and height; "client" for the client area
//   caption               the window's caption
//   control INDEX         class, id, style, enabled, checked, left, top, width, height
//                         and text of the INDEX-th child (from 0, creation order)
//   command ID [CODE]     post WM_COMMAND (ID, CODE) from the control with that id
//   select INDEX          choose a language item and post its selection change
//   settext INDEX TEXT    set a control's text (an edit control then notifies)
//   click INDEX           press a button (posted, so a box it opens does not block)
//   key INDEX VK          post a key-down of virtual key VK to a control
//   close                 post WM_CLOSE to the main window
//   progress              the progress bar's position
//   box SECONDS           wait for a message box of the program: caption, icon, text
//   answer ID             press the button ID of the box found last; returns when it is gone
//   alive                 "1" while the main window exists
//
// Fields are separated by tabs; in texts, backslash, tab, CR and LF are
// written as \\, \t, \r and \n.
//
// Copied under other names it stands in for the outside programs of a build:
// as cmake.exe it configures (prints a line, exits 0) and, for "--build
// FOLDER", copies itself there as Duskmere.exe; with a file cmake-wait.txt
// beside it, it prints "stand-in cmake waiting" and sleeps instead. As
// Duskmere.exe, "--verify" prints "verify ok".
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

HWND mainWindow = nullptr;
HWND lastBox = nullptr;

std::string utf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring wide(const std::string& text) {
    if (text.empty()) return {};
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

std::string escaped(const std::wstring& text) {
    std::string out;
    for (const char c : utf8(text)) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        default: out += c;
        }
    }
    return out;
}

std::wstring windowText(HWND window) {
    // WM_GETTEXT works across processes; GetWindowText does not for controls.
    const auto length = ::SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const auto copied = ::SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

std::wstring className(HWND window) {
    wchar_t name[256];
    const int length = ::GetClassNameW(window, name, 256);
    return std::wstring(name, length > 0 ? length : 0);
}

std::vector<HWND> children() {
    std::vector<HWND> list;
    for (HWND child = ::GetWindow(mainWindow, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        list.push_back(child);
    }
    return list;
}

HWND child(int index) {
    const std::vector<HWND> list = children();
    return index >= 0 && static_cast<std::size_t>(index) < list.size() ? list[static_cast<std::size_t>(index)] : nullptr;
}

std::string describe(HWND control) {
    if (!control) return "no such control";
    RECT rect{};
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(HWND_DESKTOP, mainWindow, reinterpret_cast<POINT*>(&rect), 2);
    const LONG_PTR style = ::GetWindowLongPtrW(control, GWL_STYLE);
    const bool button = className(control) == L"Button";
    std::ostringstream out;
    out << utf8(className(control)) << '\t' << ::GetDlgCtrlID(control) << '\t' << std::hex << style << std::dec << '\t'
        << (::IsWindowEnabled(control) ? 1 : 0) << '\t'
        << (button && ::SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0) << '\t' << rect.left << '\t'
        << rect.top << '\t' << rect.right - rect.left << '\t' << rect.bottom - rect.top << '\t'
        << escaped(windowText(control));
    return out.str();
}

BOOL CALLBACK findBox(HWND window, LPARAM found) {
    DWORD process = 0;
    DWORD mainProcess = 0;
    ::GetWindowThreadProcessId(window, &process);
    ::GetWindowThreadProcessId(mainWindow, &mainProcess);
    if (process == mainProcess && className(window) == L"#32770" && ::IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

/// The 32 x 32 pixels at a screen position, as 0x00RRGGBB values.
std::vector<DWORD> screenPixels(int left, int top) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 32, -32, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const HDC screen = ::GetDC(nullptr);
    const HDC memory = ::CreateCompatibleDC(screen);
    const HBITMAP bitmap = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, 32, 32, screen, left, top, SRCCOPY);
    ::GdiFlush();
    std::vector<DWORD> pixels(static_cast<const DWORD*>(bits), static_cast<const DWORD*>(bits) + 32 * 32);
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    return pixels;
}

/// A system icon drawn on the given background, as screenPixels gives it.
std::vector<DWORD> iconPixels(LPCWSTR id, DWORD background) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 32, -32, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const HDC memory = ::CreateCompatibleDC(nullptr);
    const HBITMAP bitmap = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = ::SelectObject(memory, bitmap);
    std::fill_n(static_cast<DWORD*>(bits), 32 * 32, background);
    ::DrawIconEx(memory, 0, 0, ::LoadIconW(nullptr, id), 32, 32, 0, nullptr, DI_NORMAL);
    ::GdiFlush();
    std::vector<DWORD> pixels(static_cast<const DWORD*>(bits), static_cast<const DWORD*>(bits) + 32 * 32);
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    return pixels;
}

long difference(const std::vector<DWORD>& a, const std::vector<DWORD>& b) {
    long total = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (int shift = 0; shift < 24; shift += 8) {
            total += std::labs(static_cast<long>((a[i] >> shift) & 0xFF) - static_cast<long>((b[i] >> shift) & 0xFF));
        }
    }
    return total;
}

/// Which system icon the box shows. An icon handle means nothing outside its
/// process, so the shown pixels are compared with each icon drawn here.
std::string iconOf(HWND box) {
    const HWND iconControl = ::GetDlgItem(box, 0x0440);
    if (!iconControl || !::IsWindowVisible(iconControl)) return "none";
    ::Sleep(300); // let the box finish painting
    RECT rect{};
    ::GetWindowRect(iconControl, &rect);
    const std::vector<DWORD> shown = screenPixels(rect.left, rect.top);
    const struct { LPCWSTR id; const char* name; } icons[] = {
        {IDI_INFORMATION, "information"}, {IDI_WARNING, "warning"}, {IDI_ERROR, "error"}, {IDI_QUESTION, "question"}};
    std::string best = "other";
    long bestDifference = 32 * 32 * 3 * 16; // more than this on average per channel is no match
    for (const auto& icon : icons) {
        const long d = difference(shown, iconPixels(icon.id, shown.front() & 0xFFFFFF));
        if (d < bestDifference) {
            bestDifference = d;
            best = icon.name;
        }
    }
    return best;
}

std::string waitForBox(double seconds) {
    for (DWORD start = ::GetTickCount(); ::GetTickCount() - start < seconds * 1000; ::Sleep(50)) {
        HWND box = nullptr;
        if (mainWindow) ::EnumWindows(findBox, reinterpret_cast<LPARAM>(&box));
        if (box) {
            lastBox = box;
            return escaped(windowText(box)) + "\t" + iconOf(box) + "\t" + escaped(windowText(::GetDlgItem(box, 0xFFFF)));
        }
    }
    return "timeout";
}

std::string findMain(double seconds) {
    for (DWORD start = ::GetTickCount(); ::GetTickCount() - start < seconds * 1000; ::Sleep(50)) {
        mainWindow = ::FindWindowW(L"DuskmereRecompiler", nullptr);
        if (mainWindow && ::IsWindowVisible(mainWindow)) {
            // A message answered means the program has finished setting the window up
            // and waits in a message loop.
            DWORD_PTR ignored = 0;
            ::SendMessageTimeoutW(mainWindow, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored);
            return "ok";
        }
    }
    return "timeout";
}

std::string run(const std::string& line) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb == "find") {
        double seconds = 0;
        in >> seconds;
        return findMain(seconds);
    }
    if (verb == "box") {
        double seconds = 0;
        in >> seconds;
        return waitForBox(seconds);
    }
    if (verb == "alive") return ::IsWindow(mainWindow) ? "1" : "0";
    if (!mainWindow) return "no window";
    if (verb == "size" || verb == "client") {
        RECT rect{};
        if (verb == "size") ::GetWindowRect(mainWindow, &rect);
        else ::GetClientRect(mainWindow, &rect);
        return std::to_string(rect.right - rect.left) + "\t" + std::to_string(rect.bottom - rect.top);
    }
    if (verb == "caption") return escaped(windowText(mainWindow));
    if (verb == "children") return std::to_string(children().size());
    if (verb == "control") {
        int index = -1;
        in >> index;
        return describe(child(index));
    }
    if (verb == "command") {
        int id = 0, code = 0;
        in >> id >> code;
        ::PostMessageW(mainWindow, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(::GetDlgItem(mainWindow, id)));
        return "ok";
    }
    if (verb == "select") {
        int index = 0;
        in >> index;
        const HWND combo = ::GetDlgItem(mainWindow, 100);
        ::SendMessageW(combo, CB_SETCURSEL, index, 0);
        ::PostMessageW(mainWindow, WM_COMMAND, MAKEWPARAM(100, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
        return "ok";
    }
    if (verb == "settext") {
        int index = -1;
        in >> index;
        std::string rest;
        std::getline(in, rest);
        if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
        const std::wstring value = wide(rest);
        ::SendMessageW(child(index), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value.c_str()));
        return "ok";
    }
    if (verb == "click") {
        int index = -1;
        in >> index;
        ::PostMessageW(child(index), BM_CLICK, 0, 0);
        return "ok";
    }
    if (verb == "key") {
        int index = -1, key = 0;
        in >> index >> key;
        ::PostMessageW(child(index), WM_KEYDOWN, static_cast<WPARAM>(key), 1);
        return "ok";
    }
    if (verb == "close") {
        ::PostMessageW(mainWindow, WM_CLOSE, 0, 0);
        return "ok";
    }
    if (verb == "progress") {
        const HWND bar = child(19);
        return std::to_string(::SendMessageW(bar, PBM_GETPOS, 0, 0));
    }
    if (verb == "answer") {
        int id = 0;
        in >> id;
        if (!lastBox) return "no box";
        ::PostMessageW(lastBox, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(lastBox, id)));
        // Returns once the box is gone, so that the next command meets the window, not the box.
        for (DWORD start = ::GetTickCount(); ::IsWindow(lastBox) && ::GetTickCount() - start < 10000;) ::Sleep(20);
        const bool closed = !::IsWindow(lastBox);
        lastBox = nullptr;
        return closed ? "ok" : "box still open";
    }
    return "unknown command";
}

std::filesystem::path selfPath() {
    wchar_t self[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    return std::filesystem::path(std::wstring(self, length));
}

int standInCmake(int argc, wchar_t** argv) {
    const std::filesystem::path self = selfPath();
    if (std::filesystem::exists(self.parent_path() / L"cmake-wait.txt")) {
        std::cout << "stand-in cmake waiting" << std::endl;
        ::Sleep(120000);
        return 3;
    }
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::wcscmp(argv[i], L"--build") == 0) {
            std::filesystem::copy_file(self, std::filesystem::path(argv[i + 1]) / L"Duskmere.exe",
                                       std::filesystem::copy_options::overwrite_existing);
            std::cout << "[1/1] Linking CXX executable Duskmere.exe" << std::endl;
            return 0;
        }
    }
    std::cout << "-- stand-in cmake: configured" << std::endl;
    return 0;
}

int standInGame(int argc, wchar_t** argv) {
    if (argc > 1 && std::wcscmp(argv[1], L"--verify") == 0) {
        std::cout << "verify ok" << std::endl;
        return 0;
    }
    return 1;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring name = selfPath().filename().wstring();
    if (_wcsicmp(name.c_str(), L"cmake.exe") == 0) return standInCmake(argc, argv);
    if (_wcsicmp(name.c_str(), L"Duskmere.exe") == 0) return standInGame(argc, argv);
    for (std::string line; std::getline(std::cin, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::cout << run(line) << std::endl;
    }
    return 0;
}
