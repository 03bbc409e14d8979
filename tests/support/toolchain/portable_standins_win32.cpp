/*
 * Supplies the Windows side of the portable compiler's tests: stored zip archives with tiny files
 * in place of the programs, the exact texts a finished folder must hold, and a tar.exe where the
 * system has none. The scope object remembers in installed_ whether the tar.exe in the system
 * folder is the tests' own. Both hide() and the destructor act on that alone, so a tar.exe
 * belonging to Windows is never removed.
 */
#include "tests/support/toolchain/portable_standins.hpp"

#include "tests/support/toolchain/stored_zip.hpp"
#include "tests/support/toolchain/test_support.hpp"
#include "tests/support/temp_folder.hpp"

#include <windows.h>

namespace dm::testing {

namespace fs = std::filesystem;

namespace {

fs::path systemTar() {
    wchar_t folder[MAX_PATH];
    const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
    // The returned length leaves out the terminating null, so it fits the string constructor as it
    // is.
    return fs::path(std::wstring(folder, length)) / L"tar.exe";
}

} // namespace

// The program files are a few bytes of text and cannot run; they serve only to check the layout
// and the contents. Any index other than 0 and 1 gives ninja.exe.
std::vector<ArchiveEntry> standinEntries(std::size_t index) {
    switch (index) {
    case 0:
        return {{"zig-windows-x86_64-0.13.0/zig.exe", "MZ stand-in zig"},
                {"zig-windows-x86_64-0.13.0/lib/std/std.zig", "// stand-in\n"}};
    case 1:
        return {{"cmake-3.30.5-windows-x86_64/bin/cmake.exe", "MZ stand-in cmake"},
                {"cmake-3.30.5-windows-x86_64/share/cmake-3.30/README", "stand-in\n"}};
    default:
        return {{"ninja.exe", "MZ stand-in ninja"}};
    }
}

// The name's ending is not looked at, because all three Windows downloads are zips. The entries
// are stored uncompressed, the one kind fake_tar unpacks.
void writeArchive(const fs::path& file, const std::vector<ArchiveEntry>& entries) {
    writeFile(file, storedZip(entries));
}

std::vector<ArchiveEntry> expectedWrittenFiles(const std::string& host) {
    // The two .cmd files end their lines with CR LF, the others with LF alone, and the comparison
    // is by exact bytes. %~dp0 is the script's own folder with a trailing backslash, so the path
    // leads from bin to zig\zig.exe.
    return {
        {"bin/dm-ar.cmd", "@\"%~dp0..\\zig\\zig.exe\" ar %*\r\n"},
        {"bin/dm-ranlib.cmd", "@\"%~dp0..\\zig\\zig.exe\" ranlib %*\r\n"},
        {"dm-toolchain.cmake",
         "# Duskmere Builder: portable compiler (Zig 0.13.0, target x86_64-windows-gnu)\n"
         "get_filename_component(_dm_tc \"${CMAKE_CURRENT_LIST_DIR}\" ABSOLUTE)\n"
         "set(_dm_zig \"${_dm_tc}/zig/zig.exe\")\n"
         "set(CMAKE_C_COMPILER \"${_dm_zig}\")\n"
         "set(CMAKE_C_COMPILER_ARG1 \"cc -target x86_64-windows-gnu -mcpu=baseline -g0\")\n"
         "set(CMAKE_CXX_COMPILER \"${_dm_zig}\")\n"
         "set(CMAKE_CXX_COMPILER_ARG1 \"c++ -target x86_64-windows-gnu -mcpu=baseline -g0\")\n"
         "set(CMAKE_ASM_COMPILER \"${_dm_zig}\")\n"
         "set(CMAKE_ASM_COMPILER_ARG1 \"cc -target x86_64-windows-gnu -mcpu=baseline -g0\")\n"
         "set(CMAKE_RC_COMPILER \"${_dm_zig}\")\n"
         "set(CMAKE_AR \"${_dm_tc}/bin/dm-ar.cmd\" CACHE FILEPATH \"\" FORCE)\n"
         "set(CMAKE_RANLIB \"${_dm_tc}/bin/dm-ranlib.cmd\" CACHE FILEPATH \"\" FORCE)\n"
         "set(CMAKE_USER_MAKE_RULES_OVERRIDE \"${_dm_tc}/dm-rules.cmake\")\n"
         "set(CMAKE_FIND_USE_SYSTEM_ENVIRONMENT_PATH OFF)\n"
         "set(CMAKE_FIND_USE_CMAKE_SYSTEM_PATH OFF)\n"
         "set(CMAKE_FIND_PACKAGE_NO_PACKAGE_REGISTRY ON)\n"},
        {"dm-rules.cmake",
         "# resources through Zig's resource compiler (rc.exe syntax; the .res goes straight to the linker)\n"
         "set(CMAKE_RC_COMPILE_OBJECT \"<CMAKE_RC_COMPILER> rc <DEFINES> <INCLUDES> <FLAGS> /fo <OBJECT> -- "
         "<SOURCE>\")\n"
         "set(CMAKE_RC_OUTPUT_EXTENSION .res)\n"},
        {"LEIA-ME.txt",
         "Duskmere Builder portable compiler\n"
         "Zig 0.13.0: " + host + "/download/0.13.0/zig-windows-x86_64-0.13.0.zip (MIT; LLVM: Apache-2.0 WITH "
         "LLVM-exception)\n"
         "CMake 3.30.5: " + host + "/Kitware/CMake/releases/download/v3.30.5/cmake-3.30.5-windows-x86_64.zip "
         "(BSD-3-Clause)\n"
         "Ninja 1.12.1: " + host + "/ninja-build/ninja/releases/download/v1.12.1/ninja-win.zip (Apache-2.0)\n"},
        {"VERSAO.txt", "zig-0.13.0-cmake-3.30.5-ninja-1.12.1\n"},
    };
}

std::optional<std::string> runWrapper(const fs::path&) { return std::nullopt; }

// All three sizes are known here, so even Ninja gets a text, with 0 MB.
std::vector<std::string> expectedSizeTexts() { return {" (75 MB)", " (43 MB)", " (0 MB)"}; }

std::string missingUnpackerMessage() { return "tar.exe was not found (Windows 10 1803 or newer is required)"; }

UnpackerScope::UnpackerScope() {
    const fs::path tar = systemTar();
    const fs::path standin = helperProgram("fake_tar");
    // A real Windows has its own tar.exe, which does the work; one of the same
    // size as ours is ours, left behind by an interrupted run.
    if (!fs::exists(tar)) {
        fs::copy_file(standin, tar);
    } else if (fs::file_size(tar) != fs::file_size(standin)) {
        // installed_ stays empty, which marks the tar.exe as not ours.
        return;
    }
    // Set for a fresh copy and for a leftover alike, so the leftover is cleaned up this time.
    installed_ = tar;
}

UnpackerScope::~UnpackerScope() {
    std::error_code ignored;
    // The error_code form keeps a failed removal from throwing out of the destructor. After hide()
    // the file is already gone, which is no error.
    if (!installed_.empty()) fs::remove(installed_, ignored);
}

bool UnpackerScope::hide() {
    if (installed_.empty()) return false;
    // This form throws when the file cannot be removed, so true is returned only once it is gone.
    // installed_ stays set, so a second call finds nothing to remove and still returns true.
    fs::remove(installed_);
    return true;
}

} // namespace dm::testing
