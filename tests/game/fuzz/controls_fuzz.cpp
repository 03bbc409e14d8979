// Fuzz target: controles.txt as the player may have edited or damaged it.
// Every action ends up bound only to keys the window reports, and the
// input word is built from any set of them.
#include "game/controls.hpp"
#include "tests/game/fuzz/player_file_checks.hpp"

#include <algorithm>
#include <cstdint>
#include <set>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> problems;
    const dm::game::Controls controls = dm::game::parseControls(text, problems);
    dm::game::fuzz::checkProblems(problems, dm::game::kControlsFile, text);

    // Bound keys are only names the window reports: the ones the default
    // file's comment lists, all bound to one action here.
    static const std::vector<std::string> known = [] {
        std::vector<std::string> none;
        return dm::game::parseControls(
                   "start = Enter, Escape, Space, Tab, Backspace, Up, Down, Left, Right, LShift, RShift, LCtrl, "
                   "RCtrl, LAlt, RAlt, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, A, B, C, D, E, F, G, H, "
                   "I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9",
                   none)
            .keys[static_cast<std::size_t>(dm::game::Action::Start)];
    }();
    if (known.size() != 63) __builtin_trap();
    std::set<std::string> held;
    for (const auto& keys : controls.keys) held.insert(keys.begin(), keys.end());
    for (const std::string& key : held) {
        if (std::find(known.begin(), known.end(), key) == known.end()) __builtin_trap();
    }
    (void)dm::game::buttonWord(controls, held);
    return 0;
}
