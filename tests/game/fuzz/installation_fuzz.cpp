// Fuzz target: instalacao.toml as the player may have edited or damaged it.
// Whatever the bytes, the saves go to one of the two known places.
#include "game/saves.hpp"
#include "tests/game/fuzz/player_file_checks.hpp"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> problems;
    const dm::game::SaveLocation location = dm::game::parseSaveLocation(text, problems);
    dm::game::fuzz::checkProblems(problems, dm::game::kInstallationFile, text);
    if (location != dm::game::SaveLocation::Installation && location != dm::game::SaveLocation::Documents) {
        __builtin_trap();
    }
    return 0;
}
