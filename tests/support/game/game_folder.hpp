#pragma once
// Installed-game folders for the game program's tests: data/files with the
// given files and data/disc.index written by the builder's own writer, with
// a bootstrap that names the boot file.
#include <filesystem>
#include <map>
#include <string>

namespace dm::game::test {

struct GameFolderSpec {
    std::string bootName = "1ST_READ.BIN";   ///< what the bootstrap names
    /// The bootstrap's first bytes (a console's IP.BIN, say) and how many of
    /// its 16 sectors the index captured; the name above is written over
    /// bytes 96 to 111 whatever these hold.
    std::string bootstrap;
    unsigned bootstrapSectors = 1;
    /// disc path -> contents; the boot file is one of them (or not, to test
    /// a missing one).
    std::map<std::string, std::string> files;
    /// Sizes the index lists instead of the real ones (to test a boot file
    /// that does not fit, without writing 16 MiB).
    std::map<std::string, std::uint32_t> listedSizes;
};

/// Writes data/disc.index and data/files/... below `folder`.
void makeGameFolder(const std::filesystem::path& folder, const GameFolderSpec& spec);

} // namespace dm::game::test
