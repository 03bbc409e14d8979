#include "tests/support/toolchain/portable_standins.hpp"

#include "builder/port/text_encoding.hpp"
#include "builder/toolchain/process.hpp"
#include "tests/support/toolchain/test_support.hpp"
#include "tests/support/temp_folder.hpp"

#include <cstdlib>
#include <set>
#include <stdexcept>

namespace dm::testing {

namespace fs = std::filesystem;

// The zig script prints each argument in its own brackets, so a test can see where one ends and
// the next begins. Any index other than 0 and 1 gives ninja.
std::vector<ArchiveEntry> standinEntries(std::size_t index) {
    switch (index) {
    case 0:
        return {{"zig-linux-x86_64-0.13.0/zig", "#!/bin/sh\nprintf '[%s]' zig \"$@\"\necho\n"},
                {"zig-linux-x86_64-0.13.0/lib/std/std.zig", "// stand-in\n"}};
    case 1:
        return {{"cmake-3.30.5-linux-x86_64/bin/cmake", "#!/bin/sh\necho cmake\n"},
                {"cmake-3.30.5-linux-x86_64/share/cmake-3.30/README", "stand-in\n"}};
    default:
        return {{"ninja", "#!/bin/sh\necho ninja\n"}};
    }
}

// Lays the entries out in a folder named after the archive plus .src, packs that and removes it. A
// leftover folder is cleared first, or its files would get into the new archive; after a bsdtar
// failure the folder stays.
void writeArchive(const fs::path& file, const std::vector<ArchiveEntry>& entries) {
    const fs::path source = file.string() + ".src";
    fs::remove_all(source);
    std::set<std::string> tops;
    for (const ArchiveEntry& entry : entries) {
        writeFile(source / entry.path, entry.bytes);
        // Set on every entry, README included, so that the scripts can run once unpacked.
        fs::permissions(source / entry.path, fs::perms::owner_exec, fs::perm_options::add);
        // Both Zig entries give the same top folder, which the set keeps once. A path without a
        // slash, such as ninja, is its own top, since substr with npos takes the whole name.
        tops.insert(entry.path.substr(0, entry.path.find('/')));
    }
    const std::string name = file.filename().string();
    std::vector<std::wstring> arguments{L"bsdtar", L"-c"};
    if (name.ends_with(".zip")) {
        arguments.insert(arguments.end(), {L"--format", L"zip"});
    } else {
        // Any name that ends in neither .zip nor .tar.xz is packed with gzip.
        arguments.push_back(name.ends_with(".tar.xz") ? L"-J" : L"-z");
    }
    arguments.insert(arguments.end(), {L"-f", port::pathWide(file), L"-C", port::pathWide(source)});
    // Naming the tops instead of "." keeps a leading "./" out of the member names.
    for (const std::string& top : tops) arguments.push_back(port::fromUtf8(top));
    std::string output;
    if (dm::builder::runProcess(arguments, nullptr, {}, {}, &output) != 0) {
        throw std::runtime_error("bsdtar could not make " + file.string() + ": " + output);
    }
    fs::remove_all(source);
}

// The texts are spelled out in full, so a change to what the builder writes has to be repeated
// here and in the Windows version. Only the host of the three download links varies.
std::vector<ArchiveEntry> expectedWrittenFiles(const std::string& host) {
    return {
        {"bin/dm-ar", "#!/bin/sh\nexec \"$(dirname \"$0\")/../zig/zig\" ar \"$@\"\n"},
        {"bin/dm-ranlib", "#!/bin/sh\nexec \"$(dirname \"$0\")/../zig/zig\" ranlib \"$@\"\n"},
        {"dm-toolchain.cmake",
         "# Duskmere Builder: portable compiler (Zig 0.13.0, target x86_64-linux-gnu)\n"
         "get_filename_component(_dm_tc \"${CMAKE_CURRENT_LIST_DIR}\" ABSOLUTE)\n"
         "set(_dm_zig \"${_dm_tc}/zig/zig\")\n"
         "set(CMAKE_C_COMPILER \"${_dm_zig}\")\n"
         "set(CMAKE_C_COMPILER_ARG1 \"cc -target x86_64-linux-gnu -mcpu=baseline -g0\")\n"
         "set(CMAKE_CXX_COMPILER \"${_dm_zig}\")\n"
         "set(CMAKE_CXX_COMPILER_ARG1 \"c++ -target x86_64-linux-gnu -mcpu=baseline -g0\")\n"
         "set(CMAKE_ASM_COMPILER \"${_dm_zig}\")\n"
         "set(CMAKE_ASM_COMPILER_ARG1 \"cc -target x86_64-linux-gnu -mcpu=baseline -g0\")\n"
         "set(CMAKE_RC_COMPILER \"${_dm_zig}\")\n"
         "set(CMAKE_AR \"${_dm_tc}/bin/dm-ar\" CACHE FILEPATH \"\" FORCE)\n"
         "set(CMAKE_RANLIB \"${_dm_tc}/bin/dm-ranlib\" CACHE FILEPATH \"\" FORCE)\n"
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
         "Zig 0.13.0: " + host + "/download/0.13.0/zig-linux-x86_64-0.13.0.tar.xz (MIT; LLVM: Apache-2.0 WITH "
         "LLVM-exception)\n"
         "CMake 3.30.5: " + host + "/Kitware/CMake/releases/download/v3.30.5/cmake-3.30.5-linux-x86_64.tar.gz "
         "(BSD-3-Clause)\n"
         "Ninja 1.12.1: " + host + "/ninja-build/ninja/releases/download/v1.12.1/ninja-linux.zip (Apache-2.0)\n"},
        {"VERSAO.txt", "zig-0.13.0-cmake-3.30.5-ninja-1.12.1\n"},
    };
}

std::optional<std::string> runWrapper(const fs::path& wrapper) {
    std::string output;
    const std::int32_t code =
        dm::builder::runProcess({port::pathWide(wrapper), L"lib a.a", L"b.o"}, nullptr, {}, {}, &output);
    return std::to_string(code) + ": " + output;
}

// Only the Zig archive has a known size here; the empty texts keep the table order.
std::vector<std::string> expectedSizeTexts() { return {" (44 MB)", "", ""}; }

std::string missingUnpackerMessage() { return "bsdtar was not found (install libarchive-tools)"; }

// Nothing is put in place: bsdtar has to be installed already, as writeArchive runs it too.
UnpackerScope::UnpackerScope() = default;

// PATH is restored only after hide(). One that was unset comes back as an empty string.
UnpackerScope::~UnpackerScope() {
    if (hidden_) setVariable("PATH", savedPath_.c_str());
}

bool UnpackerScope::hide() {
    // bsdtar is looked up on PATH; a PATH of one empty folder has none.
    if (!hidden_) {
        // Saved only on the first call, since a second would store the replacement as the
        // original. The text is copied before setVariable, which may invalidate the pointer from
        // getenv.
        const char* path = std::getenv("PATH");
        savedPath_ = path != nullptr ? path : "";
        hidden_ = true;
    }
    setVariable("PATH", "/nonexistent/dm-no-programs");
    return true;
}

} // namespace dm::testing
