// Fuzz target: configuracoes.toml as the player may have edited or damaged
// it. Whatever the bytes, every setting stays within its range.
#include "game/settings.hpp"
#include "tests/game/fuzz/player_file_checks.hpp"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> problems;
    const dm::game::Settings settings = dm::game::parseSettings(text, problems);
    dm::game::fuzz::checkProblems(problems, dm::game::kSettingsFile, text);
    if (settings.scale < 1 || settings.scale > 6) __builtin_trap();
    if (settings.volume < 0 || settings.volume > 100) __builtin_trap();
    return 0;
}
