#include "game/controls.hpp"

#include "game/disc_paths.hpp"
#include "game/guest/contract.h"
#include "game/key_names.hpp"
#include "game/text_file.hpp"

#include <algorithm>

namespace dm::game {
namespace {

struct ActionRow {
    Action action;
    const char* name;
    const char* keys; ///< default keys, comma-separated
};

/// One row per action, in the order the default file lists them.
constexpr ActionRow kActions[kActionCount] = {
    {Action::Start, "start", "Enter"},
    {Action::A, "a", "Z"},
    {Action::B, "b", "X"},
    {Action::X, "x", "A"},
    {Action::Y, "y", "S"},
    {Action::PadUp, "direcional_cima", "I"},
    {Action::PadDown, "direcional_baixo", "K"},
    {Action::PadLeft, "direcional_esquerda", "J"},
    {Action::PadRight, "direcional_direita", "L"},
    {Action::StickUp, "analogico_cima", "Up"},
    {Action::StickDown, "analogico_baixo", "Down"},
    {Action::StickLeft, "analogico_esquerda", "Left"},
    {Action::StickRight, "analogico_direita", "Right"},
    {Action::Quit, "sair", "Escape"},
};

std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(',', start), text.size());
        std::string item = text.substr(start, end - start);
        item.erase(0, item.find_first_not_of(" \t"));
        item.erase(item.find_last_not_of(" \t") + 1);
        if (!item.empty()) items.push_back(item);
        start = end + 1;
    }
    return items;
}

const ActionRow* findAction(std::string_view name) {
    const std::string folded = foldCase(name);
    for (const ActionRow& row : kActions) {
        if (folded == row.name) return &row;
    }
    return nullptr;
}

std::int8_t axis(bool negative, bool positive) {
    return static_cast<std::int8_t>(negative == positive ? 0 : negative ? -127 : 127);
}

} // namespace

std::string_view actionName(Action action) { return kActions[static_cast<std::size_t>(action)].name; }

Controls defaultControls() {
    Controls controls;
    for (const ActionRow& row : kActions) controls.keys[static_cast<std::size_t>(row.action)] = splitList(row.keys);
    return controls;
}

std::string defaultControlsText() {
    std::string text =
        "# Duskmere: controles. Uma linha por acao: acao = tecla, tecla\n"
        "# Teclas: Enter, Escape, Space, Tab, Backspace, Up, Down, Left, Right, F1..F12,\n"
        "# A..Z, 0..9, LShift, RShift, LCtrl, RCtrl, LAlt, RAlt.\n"
        "# Uma acao sem teclas (\"b =\") fica sem tecla; uma acao que falta usa o padrao.\n"
        "# F1 mostra as teclas e as configuracoes; Alt+Enter alterna a tela cheia.\n";
    for (const ActionRow& row : kActions) text += std::string(row.name) + " = " + row.keys + "\n";
    return text;
}

Controls parseControls(std::string_view text, std::vector<std::string>& problems) {
    KeyValueText parsed = parseKeyValueText(text, kControlsFile);
    problems.insert(problems.end(), parsed.problems.begin(), parsed.problems.end());
    Controls controls = defaultControls();
    for (const KeyValue& entry : parsed.entries) {
        const std::string where = std::string(kControlsFile) + " line " + std::to_string(entry.line) + ": ";
        const ActionRow* row = findAction(entry.key);
        if (row == nullptr) {
            problems.push_back(where + "unknown action \"" + entry.key + "\", ignored");
            continue;
        }
        std::vector<std::string> keys;
        for (const std::string& name : splitList(entry.value)) {
            const std::string_view key = findKeyName(name);
            if (key.empty()) problems.push_back(where + "unknown key \"" + name + "\", ignored");
            else keys.emplace_back(key);
        }
        controls.keys[static_cast<std::size_t>(row->action)] = std::move(keys);
    }
    return controls;
}

Controls loadControls(const std::filesystem::path& folder) {
    return loadPlayerFile(folder / kControlsFile, defaultControlsText(), parseControls);
}

bool isHeld(const Controls& controls, Action action, const std::set<std::string>& held) {
    const auto& keys = controls.keys[static_cast<std::size_t>(action)];
    return std::any_of(keys.begin(), keys.end(), [&](const std::string& key) { return held.count(key) != 0; });
}

std::uint32_t buttonWord(const Controls& controls, const std::set<std::string>& held) {
    static constexpr struct {
        Action action;
        std::uint32_t bit;
    } kButtons[] = {
        {Action::Start, KIT_BUTTON_START}, {Action::A, KIT_BUTTON_A},         {Action::B, KIT_BUTTON_B},
        {Action::X, KIT_BUTTON_X},         {Action::Y, KIT_BUTTON_Y},         {Action::PadUp, KIT_BUTTON_UP},
        {Action::PadDown, KIT_BUTTON_DOWN}, {Action::PadLeft, KIT_BUTTON_LEFT}, {Action::PadRight, KIT_BUTTON_RIGHT},
    };
    std::uint32_t word = 0;
    for (const auto& button : kButtons) {
        if (isHeld(controls, button.action, held)) word |= button.bit;
    }
    const auto x = static_cast<std::uint8_t>(
        axis(isHeld(controls, Action::StickLeft, held), isHeld(controls, Action::StickRight, held)));
    const auto y = static_cast<std::uint8_t>(
        axis(isHeld(controls, Action::StickUp, held), isHeld(controls, Action::StickDown, held)));
    return word | std::uint32_t{x} << KIT_STICK_X_SHIFT | std::uint32_t{y} << KIT_STICK_Y_SHIFT;
}

} // namespace dm::game
