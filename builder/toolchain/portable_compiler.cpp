/*
 * Provides a self-contained compiler folder built from pinned Zig, CMake and Ninja archives, and
 * the CMake text that makes a build use it. portableToolchain is the entry for a build: it picks
 * the folder and the source, then has provisionPortableCompiler do the work under a lock. Archives
 * are fetched and checked in a downloads folder, unpacked and completed in a staging folder, and
 * only then renamed to the final name. The version label in VERSAO.txt and the presence of the
 * main files decide whether a folder can be used again.
 */
#include "builder/toolchain/portable_compiler.hpp"

#include "builder/config.hpp"
#include "builder/disc/sha256.hpp"
#include "builder/failure.hpp"
#include "builder/file_output.hpp"
#include "builder/port/environment.hpp"
#include "builder/port/text_encoding.hpp"
#include "builder/port/user_folders.hpp"
#include "builder/toolchain/portable_platform.hpp"

#include <cstdlib>
#include <fstream>
#include <string_view>
#include <system_error>

namespace dm::builder {
namespace {

namespace fs = std::filesystem;

/// F followed directly by a suffix: the downloads, staging and lock paths are
/// siblings of F, not entries in it.
fs::path sibling(const fs::path& folder, const char* suffix) {
    // Appending with += adds no separator: "cache/v1" and ".new" give "cache/v1.new". Staying in
    // the same parent folder lets the later renames work within one file system.
    fs::path result = folder;
    result += suffix;
    return result;
}

/// A variable's value as UTF-8; empty when unset. Read through the system
/// (not the C library's copy, which misses later changes on Windows).
std::string variable(const char* name) { return port::pathUtf8(environmentPath(name)); }

/// A mirror must be a plain web address: it only ever replaces where the bytes
/// come from, never what they must be.
std::string mirrorHost(std::string mirror) {
    // Searching backwards from position 0 can only match at the start, so this is a prefix test,
    // and it is case-sensitive.
    const bool web = mirror.rfind("http://", 0) == 0 || mirror.rfind("https://", 0) == 0;
    bool plain = true;
    // The cast matters where char is signed: bytes of 0x80 and above would be negative there and
    // be refused along with spaces and control characters.
    for (const char c : mirror) plain = plain && static_cast<unsigned char>(c) > ' ' && c != 0x7f;
    if (!web || !plain) throw Failure("DM_PORTABLE_MIRROR must be an http:// or https:// address: " + mirror);
    while (!mirror.empty() && mirror.back() == '/') mirror.pop_back();
    return mirror;
}

#if DM_TEST_HOOKS
/// Test builds only: stand-in digests for the three archives, in table order.
void applyTestDigests(std::vector<PortableArchive>& archives, std::string_view digests) {
    // Empty parts are kept, so "a,,c" counts as three and "a,b," does too, the last being empty.
    // The count is compared with the table before any digest is replaced.
    std::vector<std::string> parts;
    for (;;) {
        const std::size_t comma = digests.find(',');
        parts.emplace_back(digests.substr(0, comma));
        if (comma == std::string_view::npos) break;
        digests.remove_prefix(comma + 1);
    }
    if (parts.size() != archives.size()) throw Failure("DM_TEST_PORTABLE_SHA256 must hold three digests");
    for (std::size_t i = 0; i < parts.size(); ++i) archives[i].sha256 = parts[i];
}
#endif

fs::path zigProgram(const fs::path& folder) { return folder / "zig" / portable::programName("zig"); }
fs::path cmakeProgram(const fs::path& folder) { return folder / "cmake" / "bin" / portable::programName("cmake"); }
fs::path ninjaProgram(const fs::path& folder) { return folder / portable::programName("ninja"); }
fs::path toolchainFile(const fs::path& folder) { return folder / "dm-toolchain.cmake"; }

std::string downloadLine(const PortableArchive& archive) {
    std::string line = "downloading " + archive.displayName;
    // The division rounds down: 47082308 bytes are shown as 44 MB.
    if (archive.size != 0) line += " (" + std::to_string(archive.size / 1048576) + " MB)";
    return line + " from " + archive.address();
}

// Used while a failure is being reported, so an error in the clean-up must not take the place of
// the original one.
void removeQuietly(const fs::path& file) {
    std::error_code ignored;
    fs::remove(file, ignored);
}

/// Makes the archive at `file` the published one: kept when its digest
/// matches, else downloaded into file.part, checked and renamed into place.
/// A failed download never leaves its .part file or touches `file`.
void fetchArchive(const PortableArchive& archive, const fs::path& file, const LineCallback& log,
                  std::chrono::milliseconds stallLimit) {
    // The digest is compared on every provisioning, so an archive damaged since its download is
    // fetched again rather than unpacked.
    if (sha256File(file) == archive.sha256) return;
    if (log) log(downloadLine(archive));
    const fs::path part = sibling(file, ".part");
    // A run that was killed may have left a partial file; removing one that does not exist is no
    // error.
    fs::remove(part);
    bool downloaded = false;
    try {
        downloaded = portable::downloadFile(archive.address(), part, stallLimit);
    } catch (...) {
        removeQuietly(part);
        throw;
    }
    if (!downloaded) {
        removeQuietly(part);
        throw Failure("download failed: " + archive.displayName + " (check the internet connection)");
    }
    if (sha256File(part) != archive.sha256) {
        removeQuietly(part);
        throw Failure("the download of " + archive.displayName + " does not match its published SHA-256");
    }
    // The rename comes after the digest check and replaces an older file that did not match.
    fs::rename(part, file);
}

// Holds references to the caller's runner and log, so an instance must not outlive the
// provisioning call that made it.
struct Unpacking {
    fs::path unpacker;
    const CommandRunner& run;
    const LineCallback& log;

    void operator()(const PortableArchive& archive, const fs::path& file, const fs::path& destination) const {
        if (log) log("extracting " + archive.displayName);
        // The unpacker changes into the -C folder before extracting, so the folder has to exist
        // first.
        fs::create_directories(destination);
        const std::int32_t code = run({port::pathWide(unpacker), L"-xf", port::pathWide(file), L"-C",
                                       port::pathWide(destination)});
        if (code != 0) throw Failure("cannot extract " + archive.displayName);
    }
};

/// Moves the single top folder of an unpacked archive to `target`.
void takeTopFolder(const fs::path& unpacked, const fs::path& target) {
    // The top folder carries a versioned name, while the rest of the code expects plain "zig" and
    // "cmake". Any extra entry beside it, or a lone file, counts as a wrong layout.
    std::vector<fs::directory_entry> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(unpacked)) entries.push_back(entry);
    if (entries.size() != 1 || !entries.front().is_directory()) {
        throw Failure("unexpected archive layout in " + port::pathUtf8(unpacked));
    }
    fs::rename(entries.front().path(), target);
    fs::remove_all(unpacked);
}

std::string readMeText(const PortableSource& source) {
    std::string text = "Duskmere Builder portable compiler\n";
    for (const PortableArchive& archive : source.archives) {
        text += archive.displayName + ": " + archive.address() + " (" + archive.licence + ")\n";
    }
    return text;
}

void writeFiles(const fs::path& staging, const PortableSource& source) {
    // The resulting names, such as bin/dm-ar, are spelled out again in portableToolchainText, so
    // both places must change together.
    for (const char* tool : {"ar", "ranlib"}) {
        const fs::path wrapper = staging / "bin" / (std::string("dm-") + tool + portable::wrapperSuffix());
        writeFile(wrapper, portable::wrapperText(tool));
        portable::markExecutable(wrapper);
    }
    writeFile(toolchainFile(staging), portableToolchainText(portable::hostZigSystem()));
    writeFile(staging / "dm-rules.cmake", portableRulesText());
    writeFile(staging / "LEIA-ME.txt", readMeText(source));
    writeFile(staging / "VERSAO.txt", std::string(portableVersionLabel) + "\n");
}

/// Unpacks the three archives into the staging folder in the finished layout.
void assemble(const fs::path& staging, const fs::path& downloads, const PortableSource& source,
              const Unpacking& unpack) {
    // The archives are told apart only by position, so the table must keep this order. With fewer
    // than three entries, at() throws.
    const PortableArchive& zig = source.archives.at(0);
    const PortableArchive& cmake = source.archives.at(1);
    const PortableArchive& ninja = source.archives.at(2);
    unpack(zig, downloads / zig.fileName, staging / "zig.x");
    takeTopFolder(staging / "zig.x", staging / "zig");
    unpack(cmake, downloads / cmake.fileName, staging / "cmake.x");
    takeTopFolder(staging / "cmake.x", staging / "cmake");
    // Ninja is unpacked without takeTopFolder because ninjaProgram looks for the program directly
    // in the compiler folder.
    unpack(ninja, downloads / ninja.fileName, staging);
}

} // namespace

std::string portableToolchainText(const ZigSystem& system) {
    const std::string target = system.target;
    // Starts with a space and closes the quote, the bracket and the line, so it completes a set
    // command: "cc" plus this gives "cc -target x86_64-linux-gnu -mcpu=baseline -g0" on Linux.
    const std::string flags = " -target " + target + " -mcpu=baseline -g0\")\n";
    const std::string wrapper = system.wrapperSuffix;
    // CMake works out the folder when it reads the file, so no absolute path is stored. That is
    // what lets the text be written in staging and stay valid after the rename.
    return "# Duskmere Builder: portable compiler (Zig 0.13.0, target " + target + ")\n"
           "get_filename_component(_dm_tc \"${CMAKE_CURRENT_LIST_DIR}\" ABSOLUTE)\n"
           "set(_dm_zig \"${_dm_tc}/zig/zig" + system.programSuffix + "\")\n"
           "set(CMAKE_C_COMPILER \"${_dm_zig}\")\n"
           "set(CMAKE_C_COMPILER_ARG1 \"cc" + flags +
           "set(CMAKE_CXX_COMPILER \"${_dm_zig}\")\n"
           "set(CMAKE_CXX_COMPILER_ARG1 \"c++" + flags +
           "set(CMAKE_ASM_COMPILER \"${_dm_zig}\")\n"
           "set(CMAKE_ASM_COMPILER_ARG1 \"cc" + flags +
           "set(CMAKE_RC_COMPILER \"${_dm_zig}\")\n"
           "set(CMAKE_AR \"${_dm_tc}/bin/dm-ar" + wrapper + "\" CACHE FILEPATH \"\" FORCE)\n"
           "set(CMAKE_RANLIB \"${_dm_tc}/bin/dm-ranlib" + wrapper + "\" CACHE FILEPATH \"\" FORCE)\n"
           "set(CMAKE_USER_MAKE_RULES_OVERRIDE \"${_dm_tc}/dm-rules.cmake\")\n"
           "set(CMAKE_FIND_USE_SYSTEM_ENVIRONMENT_PATH OFF)\n"
           "set(CMAKE_FIND_USE_CMAKE_SYSTEM_PATH OFF)\n"
           "set(CMAKE_FIND_PACKAGE_NO_PACKAGE_REGISTRY ON)\n";
}

std::string portableRulesText() {
    // CMake fills in the names in angle brackets. The "--" ends the options, as a source path
    // starting with a slash could otherwise be taken for one.
    return "# resources through Zig's resource compiler (rc.exe syntax; the .res goes straight to the linker)\n"
           "set(CMAKE_RC_COMPILE_OBJECT \"<CMAKE_RC_COMPILER> rc <DEFINES> <INCLUDES> <FLAGS> /fo <OBJECT> -- "
           "<SOURCE>\")\n"
           "set(CMAKE_RC_OUTPUT_EXTENSION .res)\n";
}

namespace portable {

std::string programName(const std::string& name) { return name + hostZigSystem().programSuffix; }

const char* wrapperSuffix() { return hostZigSystem().wrapperSuffix; }

} // namespace portable

PortableSource portableSource() {
    PortableSource source;
    source.archives = portable::publishedArchives();
    if (const std::string mirror = variable("DM_PORTABLE_MIRROR"); !mirror.empty()) {
        const std::string host = mirrorHost(mirror);
        for (PortableArchive& archive : source.archives) archive.host = host;
    }
#if DM_TEST_HOOKS
    if (const std::string digests = variable("DM_TEST_PORTABLE_SHA256"); !digests.empty()) {
        applyTestDigests(source.archives, digests);
    }
    if (const std::string stall = variable("DM_TEST_DOWNLOAD_STALL_SECONDS"); !stall.empty()) {
        // The value is in seconds and is stored as milliseconds: "2" gives 2000.
        source.stallLimit = std::chrono::seconds(std::strtol(stall.c_str(), nullptr, 10));
    }
#endif
    return source;
}

fs::path portableCompilerFolder() {
    fs::path base = environmentPath("DM_BUILDER_CACHE");
    if (base.empty()) {
        const fs::path cache = userCacheRoot();
        if (cache.empty()) throw Failure(userCacheRootMissing());
        base = cache / "DuskmereRecomp";
    }
    // The label is part of the path, so a new set of versions gets a folder of its own and leaves
    // the old one alone.
    return base / "compilador" / portableVersionLabel;
}

bool isPortableCompilerComplete(const fs::path& folder) {
    std::ifstream version(folder / "VERSAO.txt", std::ios::binary);
    std::string label;
    if (!version || !std::getline(version, label)) return false;
    // The file is read in binary mode, so a Windows line end leaves a carriage return that would
    // spoil the exact comparison.
    if (!label.empty() && label.back() == '\r') label.pop_back();
    // With an error code, a path that cannot be examined counts as missing instead of throwing.
    std::error_code error;
    return label == portableVersionLabel && fs::exists(zigProgram(folder), error) &&
           fs::exists(cmakeProgram(folder), error) && fs::exists(ninjaProgram(folder), error) &&
           fs::exists(toolchainFile(folder), error);
}

PortableCompilerPaths provisionPortableCompiler(const fs::path& folder, const LineCallback& log,
                                                const CommandRunner& run, const PortableSource& source) {
    // These point into the final folder, not the staging one, so they are valid only once the
    // folder is complete.
    const PortableCompilerPaths paths{cmakeProgram(folder), ninjaProgram(folder), toolchainFile(folder)};
    // Taken before the completeness check, so a process that waited here finds the other's
    // finished folder and returns without downloading. It is held until the function returns.
    const portable::ProvisionLock lock(folder);
    if (isPortableCompilerComplete(folder)) {
        if (log) log("portable compiler: " + port::pathUtf8(folder));
        return paths;
    }

    const fs::path downloads = sibling(folder, ".downloads");
    fs::create_directories(downloads);
    // All archives are fetched before anything is unpacked, so a failed download leaves the
    // existing folder as it was. The downloads are kept, and a later attempt fetches only what is
    // missing or does not match.
    for (const PortableArchive& archive : source.archives) {
        fetchArchive(archive, downloads / archive.fileName, log, source.stallLimit);
    }

    const fs::path staging = sibling(folder, ".new");
    // Remains of an interrupted attempt must go, since takeTopFolder cannot rename a folder onto
    // one that still has content.
    fs::remove_all(staging);
    fs::create_directories(staging / "bin");
    const Unpacking unpack{portable::findUnpacker(), run, log};
    assemble(staging, downloads, source, unpack);
    writeFiles(staging, source);

    // A folder cannot be renamed over one with content, so the old one is deleted first. If the
    // run stops between these two steps, the next one finds no complete folder and rebuilds it
    // from the kept downloads.
    fs::remove_all(folder);
    fs::rename(staging, folder);
    // Catches archives that unpacked without an error but do not hold their programs where the
    // layout expects them.
    if (!isPortableCompilerComplete(folder)) {
        throw Failure("the portable compiler folder is incomplete: " + port::pathUtf8(folder));
    }
    if (log) log("portable compiler ready: " + port::pathUtf8(folder));
    return paths;
}

Toolchain portableToolchain(const LineCallback& log, const fs::path& workFolder) {
    // The references captured here stay valid because the runner is used only during the
    // provisioning call below.
    const CommandRunner run = [&log, &workFolder](const std::vector<std::wstring>& arguments) {
        return runProcess(arguments, nullptr, workFolder, log, nullptr);
    };
    const PortableCompilerPaths paths = provisionPortableCompiler(portableCompilerFolder(), log, run, portableSource());
    Toolchain toolchain;
    toolchain.cmake = paths.cmake;
    toolchain.ninja = paths.ninja;
    // A non-empty toolchain file marks this result apart from one found in Visual Studio, where
    // the field stays empty.
    toolchain.toolchainFile = paths.toolchainFile;
    toolchain.environment = currentEnvironment();
    return toolchain;
}

} // namespace dm::builder
