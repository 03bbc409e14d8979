/*
 * Puts the window's questions to Windows: where its folders lie, what the command line held and
 * whether a path exists. A failed folder lookup comes back empty, and memory that a Windows call
 * allocated goes straight to a unique_ptr whose deleter matches that call's allocator.
 */
#include "gui/platform.hpp"

#include "builder/port/environment.hpp"

#include <windows.h>

#include <knownfolders.h>
#include <shellapi.h>
#include <shlobj.h>

#include <memory>

namespace dm::gui {
namespace {

struct LocalFreeDeleter {
    void operator()(wchar_t** block) const { ::LocalFree(block); }
};

struct CoTaskMemDeleter {
    void operator()(wchar_t* text) const { ::CoTaskMemFree(text); }
};

} // namespace

std::filesystem::path settingsPath() {
    const std::filesystem::path localAppData = builder::environmentPath("LOCALAPPDATA");
    if (localAppData.empty()) return {};
    return localAppData / L"DuskmereRecomp" / L"recompiler.ini";
}

CommandLineOptions parseCommandLine() {
    int count = 0;
    // The pointer array and its strings are one block, so a single LocalFree releases both; the
    // strings are copied out before that.
    const std::unique_ptr<wchar_t*, LocalFreeDeleter> arguments(::CommandLineToArgvW(::GetCommandLineW(), &count));
    std::vector<std::wstring> list;
    for (int i = 1; arguments && i < count; ++i) list.emplace_back(arguments.get()[i]);
    return parseArguments(list);
}

unsigned short displayLanguageId() { return ::GetUserDefaultUILanguage(); }

std::wstring defaultInstallFolder() {
    wchar_t* found = nullptr;
    const HRESULT status = ::SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &found);
    // Owned before the status is looked at, because the buffer must be freed even when the call
    // fails.
    const std::unique_ptr<wchar_t, CoTaskMemDeleter> profile(found);
    if (FAILED(status) || !profile) return {};
    return (std::filesystem::path(profile.get()) / L"Jogos").wstring();
}

bool visualStudioPresent() {
    const std::filesystem::path programFiles = builder::environmentPath("ProgramFiles(x86)");
    if (programFiles.empty()) return false;
    return pathExists((programFiles / L"Microsoft Visual Studio" / L"Installer" / L"vswhere.exe").wstring());
}

bool pathExists(const std::wstring& path) {
    return !path.empty() && ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace dm::gui
