// Stands in for Visual Studio's cmake.exe in the Windows pipeline test. The
// builder runs it twice per build: to configure the kit (15 arguments) and to
// build the target Duskmere (5 arguments). It checks each argument it can
// know, appends what it received to cmake-calls.txt beside itself (one
// argument a line, UTF-8, each call ended by an empty line, then the compiler
// version of the environment it was given), and for the build prints
// Ninja-style counters and copies the prebuilt game named in
// standin-game.txt beside itself into the build folder.
#include "builder/port/text_encoding.hpp"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using dm::port::toUtf8;

int refuse(const std::string& why) {
    std::cerr << "stand-in cmake: " << why << std::endl;
    return 2;
}

fs::path ownFolder() {
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    return fs::path(self).parent_path();
}

void record(const std::vector<std::wstring>& arguments) {
    std::ofstream calls(ownFolder() / L"cmake-calls.txt", std::ios::binary | std::ios::app);
    for (const std::wstring& argument : arguments) calls << toUtf8(argument) << '\n';
    wchar_t version[256] = L"<unset>";
    ::GetEnvironmentVariableW(L"VCToolsVersion", version, 256);
    calls << "VCToolsVersion=" << toUtf8(version) << "\n\n";
}

bool startsWith(const std::wstring& text, const std::wstring& prefix) { return text.rfind(prefix, 0) == 0; }

/// The arguments that the builder fixes, by position (1-based, as in the list).
int checkConfigure(const std::vector<std::wstring>& a) {
    const std::pair<int, const wchar_t*> fixed[] = {
        {1, L"-S"},
        {3, L"-B"},
        {5, L"-G"},
        {6, L"Ninja"},
        {8, L"-DCMAKE_BUILD_TYPE=Release"},
        {9, L"-DCMAKE_MSVC_RUNTIME_LIBRARY=MultiThreaded"},
        {10, L"-DBUILD_TESTS=OFF"},
        {11, L"-DBUILD_TESTING=OFF"},
        {12, L"-DDM_ENABLE_VULKAN=ON"},
        {13, L"-DDM_PORTABLE_COMPILER=OFF"},
    };
    for (const auto& [index, expected] : fixed) {
        if (a[index] != expected) {
            return refuse("argument " + std::to_string(index + 1) + " is " + toUtf8(a[index]) + ", expected " +
                          toUtf8(expected));
        }
    }
    if (!fs::exists(fs::path(a[2]) / L"CMakeLists.txt")) return refuse("no CMakeLists.txt in the kit " + toUtf8(a[2]));
    std::error_code error;
    if (!fs::equivalent(a[4], fs::current_path(), error)) return refuse("the build folder is not the working folder");
    const std::wstring makeProgram = L"-DCMAKE_MAKE_PROGRAM=";
    if (!startsWith(a[7], makeProgram) || !fs::exists(a[7].substr(makeProgram.size()))) {
        return refuse("argument 8 names no Ninja program: " + toUtf8(a[7]));
    }
    const std::wstring generated = L"-DDM_GENERATED_DIR=";
    if (!startsWith(a[14], generated) || !fs::exists(fs::path(a[14].substr(generated.size())) / L"dispatch.cpp")) {
        return refuse("argument 15 names no folder with dispatch.cpp: " + toUtf8(a[14]));
    }
    std::ofstream(fs::path(a[4]) / L"CMakeCache.txt") << "# stand-in cmake: configured\n";
    std::cout << "-- Duskmere kit: stand-in configuration\n-- Configuring done\n-- Generating done\n"
              << "-- Build files have been written to: " << toUtf8(a[4]) << std::endl;
    return 0;
}

int build(const std::vector<std::wstring>& a) {
    if (a[1] != L"--build" || a[3] != L"--target" || a[4] != L"Duskmere") return refuse("not a build of Duskmere");
    const fs::path folder = a[2];
    if (!fs::exists(folder / L"CMakeCache.txt")) return refuse("the build folder was never configured");
    std::ifstream named(ownFolder() / L"standin-game.txt", std::ios::binary);
    std::string gameUtf8;
    std::getline(named, gameUtf8);
    const fs::path game = dm::port::pathFromUtf8(gameUtf8);
    std::cout << "[1/3] Building CXX object CMakeFiles/Duskmere.dir/game/main.cpp.obj" << std::endl;
    std::cout << "[2/3] Building CXX object CMakeFiles/Duskmere.dir/generated/dispatch.cpp.obj" << std::endl;
    // Removed first: MinGW's copy_file refuses to overwrite a file on the same
    // drive ("File exists"; Windows gives every file the inode number 0).
    std::error_code error;
    fs::remove(folder / L"Duskmere.exe", error);
    if (!error) fs::copy_file(game, folder / L"Duskmere.exe", error);
    if (error) return refuse("cannot copy the prebuilt game " + gameUtf8 + ": " + error.message());
    std::cout << "[3/3] Linking CXX executable Duskmere.exe" << std::endl;
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const std::vector<std::wstring> arguments(argv, argv + argc);
    record(arguments);
    if (argc == 15) return checkConfigure(arguments);
    if (argc == 5) return build(arguments);
    return refuse("called with " + std::to_string(argc) + " arguments, expected 15 (configure) or 5 (build)");
}
