#pragma once
// The platform half of the portable compiler: the archives of this system,
// its program names and wrapper scripts, the lock, the download and the
// unpacker. The shared algorithm in portable_compiler.cpp calls only these.

#include "builder/toolchain/portable_compiler.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace dm::builder::portable {

/// The publishers' archives of this system, in table order, at their own hosts.
std::vector<PortableArchive> publishedArchives();

/// The system the compiler folder is written for: this one.
const ZigSystem& hostZigSystem();

/// A program's file name on this system ("zig.exe" on Windows, "zig" elsewhere).
std::string programName(const std::string& name);

/// The archiving wrappers: their file name suffix (".cmd" or none) and the
/// bytes of the one that runs `zig <tool>` with the caller's arguments.
const char* wrapperSuffix();
std::string wrapperText(const std::string& tool);

/// Lets the wrapper scripts run (nothing to do on Windows).
void markExecutable(const std::filesystem::path& file);

/// Holds the user-wide provisioning lock from construction to destruction:
/// Windows' named mutex "Local\DuskmereRecompPortableCompiler", elsewhere an
/// flock on the lock file beside F. When the lock cannot be made at all,
/// provisioning goes on without it. Waiting ends with Failure "cancelled" once
/// the active cancel flag is set.
class ProvisionLock {
public:
    explicit ProvisionLock(const std::filesystem::path& compilerFolder);
    ~ProvisionLock();
    ProvisionLock(const ProvisionLock&) = delete;
    ProvisionLock& operator=(const ProvisionLock&) = delete;

private:
    std::intptr_t handle_ = -1; // a mutex HANDLE or a descriptor; -1 when none
};

/// Downloads `address` into `target`. False when the download fails: no
/// connection, an HTTP error, a connection closed early, no byte for
/// `stallLimit`, or the build cancelled. `target` may be left behind. On
/// Linux, where the builder writes the file itself, a failed write throws as
/// OutputFile does (a full disk is told as such, naming the file).
bool downloadFile(const std::string& address, const std::filesystem::path& target,
                  std::chrono::milliseconds stallLimit);

/// The program that unpacks the archives with "-xf ARCHIVE -C FOLDER";
/// throws Failure naming it when the system has none.
std::filesystem::path findUnpacker();

} // namespace dm::builder::portable
