#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Stand-ins for the portable compiler's tests: small archives with the
// publishers' layout, the unpacker, and the files a finished folder must hold.
namespace dm::testing {

struct ArchiveEntry {
    std::string path;  ///< inside the archive, '/'-separated
    std::string bytes;
};

/// The entries of a stand-in for table entry `index` (Zig, CMake, Ninja) with
/// the real archive's layout: one top folder for Zig and CMake, ninja alone.
std::vector<ArchiveEntry> standinEntries(std::size_t index);

/// Writes an archive at `file` in the format its name says (zip, tar.gz, tar.xz).
void writeArchive(const std::filesystem::path& file, const std::vector<ArchiveEntry>& entries);

/// The written files of a finished folder, by path relative to it, with the
/// exact bytes; LEIA-ME.txt names the archives at `host`.
std::vector<ArchiveEntry> expectedWrittenFiles(const std::string& host);

/// What the download lines say of each archive's size, in table order
/// (" (75 MB)" and so on; nothing where the size is not known).
std::vector<std::string> expectedSizeTexts();

/// Runs a written wrapper script with two arguments, one holding a space,
/// and returns its output; nothing where the stand-in Zig is no program
/// (Windows, whose stand-in zig.exe is a few bytes).
std::optional<std::string> runWrapper(const std::filesystem::path& wrapper);

/// The failure when the system has no unpacker.
std::string missingUnpackerMessage();

/// Makes sure the system's unpacker exists while the object lives: Wine has
/// no tar.exe, so a stand-in goes into its system folder and leaves again.
class UnpackerScope {
public:
    UnpackerScope();
    ~UnpackerScope();
    UnpackerScope(const UnpackerScope&) = delete;
    UnpackerScope& operator=(const UnpackerScope&) = delete;

    /// Makes the unpacker unfindable for the rest of the object's life. False
    /// when the test cannot (a real Windows, whose tar.exe stays).
    bool hide();

private:
    std::filesystem::path installed_; // the stand-in we put in place, if any
    std::string savedPath_;
    bool hidden_ = false;
};

} // namespace dm::testing
