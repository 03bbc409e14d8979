// The game's window on Windows: a plain Win32 window with a Vulkan surface.
#include "game/display_window.hpp"
#include "game/key_names.hpp"
#include "game/stop_request.hpp"

#include <windows.h>

#include <vulkan/vulkan_win32.h>

#include <stdexcept>

namespace dm::game {
namespace {

const wchar_t* const kClassName = L"DuskmereGameWindow";
// Also used to work out the outer window size and to restore the frame after full screen, so all
// three agree.
constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW;

/// The key's name (key_names.hpp), or empty for keys the game does not name.
std::string_view win32KeyName(WPARAM key, LPARAM flags) {
    // Bit 24 marks an extended key, which is how the right Ctrl and Alt differ from the left ones.
    const bool extended = ((flags >> 24) & 1) != 0;
    // Windows' codes for letters and digits equal their ASCII capitals and digits, so 'C' gives
    // index 2.
    if (key >= 'A' && key <= 'Z') return letterKeyName(int(key - 'A'));
    if (key >= '0' && key <= '9') return digitKeyName(int(key - '0'));
    // The function key codes are consecutive and the names count from 1: VK_F4 gives 4.
    if (key >= VK_F1 && key <= VK_F12) return functionKeyName(int(1 + (key - VK_F1)));
    switch (key) {
    // The keypad's Enter sends this code too, with the extended bit set, and gets the same name.
    case VK_RETURN: return keyName(Key::Enter);
    case VK_ESCAPE: return keyName(Key::Escape);
    case VK_SPACE: return keyName(Key::Space);
    case VK_TAB: return keyName(Key::Tab);
    case VK_BACK: return keyName(Key::Backspace);
    case VK_UP: return keyName(Key::Up);
    case VK_DOWN: return keyName(Key::Down);
    case VK_LEFT: return keyName(Key::Left);
    case VK_RIGHT: return keyName(Key::Right);
    case VK_SHIFT: {  // both Shift keys share one code; the scan code tells them apart
        UINT scanCode = (flags >> 16) & 0xFF;
        return keyName(MapVirtualKeyW(scanCode, MAPVK_VSC_TO_VK_EX) == VK_RSHIFT ? Key::RShift : Key::LShift);
    }
    case VK_CONTROL: return keyName(extended ? Key::RCtrl : Key::LCtrl);
    case VK_MENU: return keyName(extended ? Key::RAlt : Key::LAlt);
    default: return {};
    }
}

// Converts UTF-8 to UTF-16, asking for the length first. The size is passed explicitly, so the
// count includes no terminator; an empty text gives length 0 and an empty result.
std::wstring widen(const std::string& text) {
    int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(std::size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), length);
    return wide;
}

// Events take two steps: dispatching a message runs procedure, which passes it to handle, which
// stores keys and the close request; pollEvents then hands them over. The window keeps a raw
// pointer to this object, so the object must stay at one address while the window exists.
class Win32Window final : public Window {
public:
    ~Win32Window() override {
        // DestroyWindow sends messages to procedure before it returns; the members are still alive
        // here to receive them.
        if (window_ != nullptr) DestroyWindow(window_);
    }

    /// Creates the window; false when the system has no desktop to put it on.
    bool create(const DisplayOptions& options, std::string& whyNot);

    std::vector<const char*> surfaceExtensions() const override {
        return {VK_KHR_SURFACE_EXTENSION_NAME, VK_KHR_WIN32_SURFACE_EXTENSION_NAME};
    }

    VkSurfaceKHR createSurface(VkInstance instance) override {
        // Looked up through the instance; the result is null if the instance lacks the surface
        // extension.
        auto create = reinterpret_cast<PFN_vkCreateWin32SurfaceKHR>(
            vkGetInstanceProcAddr(instance, "vkCreateWin32SurfaceKHR"));
        if (create == nullptr) throw std::runtime_error("Vulkan cannot show frames in a window here (no vkCreateWin32SurfaceKHR)");
        VkWin32SurfaceCreateInfoKHR info{};
        info.sType = VK_STRUCTURE_TYPE_WIN32_SURFACE_CREATE_INFO_KHR;
        info.hinstance = GetModuleHandleW(nullptr);
        info.hwnd = window_;
        VkSurfaceKHR surface = VK_NULL_HANDLE;
        vkCheck(create(instance, &info, nullptr, &surface), "making the window's surface");
        return surface;
    }

    VkExtent2D clientSize() const override {
        RECT client{};
        // A failed query also counts as 0 x 0, which the renderer takes as nothing to show.
        if (IsIconic(window_) || !GetClientRect(window_, &client)) return {0, 0};
        return {static_cast<std::uint32_t>(client.right - client.left),
                static_cast<std::uint32_t>(client.bottom - client.top)};
    }

    std::vector<KeyEvent> pollEvents(bool& closeRequested) override {
        // Runs until the queue is empty and does not wait for messages. The null window handle
        // takes in messages for any window of this thread, so this must run on the thread that
        // created the window.
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        // Reports a close request once, then clears it; the argument is set to false when there
        // was none.
        closeRequested = closeRequested_;
        closeRequested_ = false;
        return std::exchange(keys_, {});
    }

    void setFullScreen(bool on) override;
    bool fullScreen() const override { return fullScreen_; }

private:
    // Static because Windows calls it without an object; it finds the object through the window's
    // user data.
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
    std::vector<KeyEvent> keys_;
    bool closeRequested_ = false;
    bool fullScreen_ = false;
    WINDOWPLACEMENT placement_{};  ///< where the window was before full screen
};

LRESULT CALLBACK Win32Window::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        // The first message: CreateWindowExW has not yet returned the handle.
        auto* self = static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        // Needed this early because handle passes window_ to DefWindowProcW, and creation fails if
        // WM_NCCREATE is not answered properly.
        self->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // WM_GETMINMAXINFO can arrive before WM_NCCREATE, when no object is stored yet.
    if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    return self->handle(message, wParam, lParam);
}

// A case that returns has dealt with the message; one that breaks leaves it to Windows' default
// handling.
LRESULT Win32Window::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        closeRequested_ = true;  // the game decides when to go
        return 0;
    // Log-off or shut-down: the game ends as after Ctrl+C. These arrive
    // while the game reads its window's events, between two system calls, so
    // no save is being written; the system may end the process at any time
    // after WM_ENDSESSION returns, and the game is then on its way out.
    case WM_QUERYENDSESSION:
        requestStop(static_cast<int>(kWindowsStopExitCode), "the session ending");
        // TRUE agrees to the session ending; FALSE would object to it.
        return TRUE;
    case WM_ENDSESSION:
        // wParam is zero when the session is not ending after all.
        if (wParam) requestStop(static_cast<int>(kWindowsStopExitCode), "the session ending");
        return 0;
    // Keys pressed while Alt is held, and F10, arrive as the SYS variants.
    case WM_KEYDOWN: case WM_SYSKEYDOWN: case WM_KEYUP: case WM_SYSKEYUP: {
        const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
        // Bit 30 says the key was already down. It is also set on every release, so it means a
        // repeat only for presses.
        const bool repeat = down && (lParam & (LPARAM(1) << 30)) != 0;
        // The high bit makes the value negative while Alt is down, as of the message being handled
        // rather than the present moment.
        const bool alt = GetKeyState(VK_MENU) < 0;
        const std::string_view name = win32KeyName(wParam, lParam);
        if (!repeat && !name.empty()) keys_.push_back({std::string(name), down, alt});
        // Alt+F4 still closes; other Alt and F10 presses must not open the (absent) menu.
        if (wParam == VK_F4 && alt) break;
        return 0;
    }
    case WM_SYSCHAR:
        return 0;  // no beep for Alt+Enter
    case WM_ERASEBKGND:
        return 1;  // Vulkan paints every pixel
    default:
        break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

bool Win32Window::create(const DisplayOptions& options, std::string& whyNot) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &Win32Window::procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = kClassName;
    // The class stays registered for the process, so finding it there already is no failure when a
    // second window is opened.
    if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        whyNot = "no window class (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    // This is the wanted client area; AdjustWindowRectEx grows it by borders and title bar. Left
    // and top can become negative, so the outer size is taken as differences. A scale of 2 asks
    // for 640x480 inside the frame.
    RECT frame{0, 0, 320 * options.scale, 240 * options.scale};
    AdjustWindowRectEx(&frame, kWindowStyle, FALSE, 0);
    // The procedure learns `this` and sets window_ at WM_NCCREATE.
    window_ = CreateWindowExW(0, kClassName, widen(options.title).c_str(), kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                              frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance, this);
    // The failed call's null has replaced any handle stored by procedure, so the destructor does
    // not destroy the window again.
    if (window_ == nullptr) {
        whyNot = "no window (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    ShowWindow(window_, SW_SHOW);
    return true;
}

void Win32Window::setFullScreen(bool on) {
    // Without this, a second request for full screen would overwrite the saved placement with the
    // full-screen one.
    if (on == fullScreen_) return;
    if (on) {
        // GetWindowPlacement requires the length to be set beforehand.
        placement_.length = sizeof(placement_);
        GetWindowPlacement(window_, &placement_);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof(monitor);
        GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor);
        SetWindowLongPtrW(window_, GWL_STYLE, WS_POPUP | WS_VISIBLE);
        // The whole monitor, taskbar included, unlike the work area. Its left and top need not be
        // 0 on a second monitor.
        const RECT& area = monitor.rcMonitor;
        SetWindowPos(window_, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
                     SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
    } else {
        SetWindowLongPtrW(window_, GWL_STYLE, kWindowStyle | WS_VISIBLE);
        SetWindowPlacement(window_, &placement_);
        // Moves and resizes nothing; SWP_FRAMECHANGED makes Windows apply the new style to the
        // frame.
        SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    }
    fullScreen_ = on;
}

} // namespace

std::unique_ptr<Window> Window::open(const DisplayOptions& options, std::string& whyNot) {
    auto window = std::make_unique<Win32Window>();
    if (!window->create(options, whyNot)) return nullptr;
    return window;
}

} // namespace dm::game
