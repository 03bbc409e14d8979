#pragma once

#include "builder/toolchain/process.hpp"
#include "builder/toolchain/toolchain.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace dm::builder {

/// Names the cache folder and is the whole first line of its VERSAO.txt; a
/// folder with any other label is never used.
inline constexpr const char* portableVersionLabel = "zig-0.13.0-cmake-3.30.5-ninja-1.12.1";

/// What the compiler folder's files depend on in the system they are written
/// for: Zig's target and the suffixes of programs and wrapper scripts.
struct ZigSystem {
    const char* target;         ///< "x86_64-windows-gnu"
    const char* programSuffix;  ///< ".exe" on Windows
    const char* wrapperSuffix;  ///< ".cmd" on Windows
};
inline constexpr ZigSystem windowsZigSystem{"x86_64-windows-gnu", ".exe", ".cmd"};
inline constexpr ZigSystem linuxZigSystem{"x86_64-linux-gnu", "", ""};

/// The bytes of dm-toolchain.cmake for that system: Zig in its C, C++,
/// assembler and resource-compiler modes for the baseline x86-64 processor
/// without debug information, archiving through the wrapper scripts, and
/// CMake's search of the system's folders switched off; every path relative
/// to the file's own folder.
std::string portableToolchainText(const ZigSystem& system);

/// The bytes of dm-rules.cmake: resources through Zig's resource compiler.
std::string portableRulesText();

/// One pinned archive of the portable compiler.
struct PortableArchive {
    std::string displayName;  ///< "Zig 0.13.0"
    std::string fileName;     ///< its name in the downloads folder
    std::string host;         ///< scheme and host ("https://ziglang.org"), or a mirror
    std::string path;         ///< the path part of the address, from the publisher
    std::string sha256;       ///< the publisher's digest, 64 lower-case hexadecimal digits
    std::uint64_t size = 0;   ///< bytes; 0 when unknown (the download line then names no size)
    std::string licence;

    std::string address() const { return host + path; }
};

/// Where the archives come from and how long a download may go without a byte.
struct PortableSource {
    std::vector<PortableArchive> archives; ///< Zig, CMake, Ninja, in this order
    std::chrono::milliseconds stallLimit{60000};
};

/// The published archives of this platform. DM_PORTABLE_MIRROR, when set to an
/// http:// or https:// address, replaces the host of all three (the published
/// digests are still checked, so a mirror cannot change what is installed).
/// Builds with tests also read DM_TEST_PORTABLE_SHA256 (three digests
/// separated by commas) and DM_TEST_DOWNLOAD_STALL_SECONDS, so that tests can
/// serve stand-in archives; a build without tests never reads them.
/// Throws Failure for a mirror that is not such an address.
PortableSource portableSource();

/// F: DM_BUILDER_CACHE when set, else the "DuskmereRecomp" folder of the
/// user's cache (LOCALAPPDATA; on Linux XDG_CACHE_HOME or ~/.cache); then
/// "compilador" and the version label. Throws Failure when neither is set.
std::filesystem::path portableCompilerFolder();

/// True when F's VERSAO.txt starts with the version label line and F holds
/// the Zig, CMake and Ninja programs and dm-toolchain.cmake (tested in that
/// order). The wrappers, the rules file and LEIA-ME.txt are not looked at.
bool isPortableCompilerComplete(const std::filesystem::path& folder);

/// Runs one program (first argument) with its arguments; returns its exit code.
using CommandRunner = std::function<std::int32_t(const std::vector<std::wstring>&)>;

/// The three paths of a ready compiler folder.
struct PortableCompilerPaths {
    std::filesystem::path cmake;
    std::filesystem::path ninja;
    std::filesystem::path toolchainFile;
};

/// Makes F a complete compiler folder and returns its paths. A complete F is
/// used at once ("portable compiler: F"). Otherwise the archives missing from
/// F.downloads (or whose digest does not match) are downloaded and checked, all
/// three are unpacked into F.new with `run`, the toolchain file, wrappers and
/// version files are written, and F.new replaces F ("portable compiler ready:
/// F"). Provisioning is serialised across processes of the user (a named mutex
/// on Windows, a lock file beside F elsewhere); waiting for it, and a download
/// in progress, end with Failure "cancelled" once the active cancel flag is set.
/// Every other failure throws Failure with one line saying what went wrong, or
/// the file-system error of a folder that could not be made, deleted or moved.
PortableCompilerPaths provisionPortableCompiler(const std::filesystem::path& folder, const LineCallback& log,
                                                const CommandRunner& run, const PortableSource& source);

/// The toolchain step's portable compiler: provisions F from portableSource()
/// with the unpacker started in `workFolder` (the build's work folder) and its
/// output going to `log`, and returns the record with the builder's own
/// environment and an empty root.
Toolchain portableToolchain(const LineCallback& log, const std::filesystem::path& workFolder);

} // namespace dm::builder
