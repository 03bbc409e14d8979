// Fuzz target: data/disc.index damaged on the player's disk. The reader
// either refuses the file with one printable "data/disc.index is malformed"
// line or returns an index whose paths stay inside data/files and hold no
// control byte, and whose boot file name, when there is one, is plain text.
#include "game/disc_index.hpp"
#include "game/disc_paths.hpp"
#include "game/fault.hpp"
#include "tests/game/fuzz/player_file_checks.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace {

void checkIndex(const dm::game::DiscIndex& index) {
    if (index.tracks.empty() || index.tracks.size() > 99) __builtin_trap();
    for (const dm::game::DiscEntry& file : index.files) {
        if (!dm::game::isSafeDiscPath(file.path) || !dm::game::fuzz::isPrintableLine(file.path)) __builtin_trap();
        if (file.path.find('\t') != std::string::npos) __builtin_trap();
    }
    try {
        const std::string boot = dm::game::bootFileName(index);
        if (boot.empty() || boot.size() > 16 || boot.back() == ' ') __builtin_trap();
        if (!dm::game::fuzz::isPrintableLine(boot) || boot.find('\t') != std::string::npos) __builtin_trap();
    } catch (const dm::game::GameFault&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    try {
        checkIndex(dm::game::parseDiscIndex(bytes));
    } catch (const dm::game::GameFault& e) {
        const std::string message = e.what();
        if (message.rfind("data/disc.index is malformed: ", 0) != 0) __builtin_trap();
        if (!dm::game::fuzz::isPrintableLine(message)) __builtin_trap();
    }
    return 0;
}
