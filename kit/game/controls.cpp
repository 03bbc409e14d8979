/*
 * Binds the game's actions to keys and gamepad buttons and turns what is held into the input word.
 * One table of actions supplies the names, the default bindings and the default text of the
 * controls file, so the three stay in agreement. Parsing starts from the defaults and replaces the
 * bindings of the actions the text names, collecting problems as lines of text instead of failing.
 * The resulting Controls are then read, without being changed, to build one word from the keys and
 * one from a gamepad. Two such words can be merged into one, buttons by OR and sticks by a clamped
 * sum.
 */
#include "game/controls.hpp"

#include "game/disc_paths.hpp"
#include "game/guest/contract.h"
#include "game/key_names.hpp"
#include "game/text_file.hpp"

#include <algorithm>

namespace dm::game {
namespace {

// A row's position must equal its action's numeric value, because actionName indexes the table
// directly. Names are compared with folded input, so they must be written in folded form. Default
// keys do not pass through findKeyName, so they must be spelled exactly as the held set spells
// them.
struct ActionRow {
    Action action;
    const char* name;
    const char* keys;       ///< default keys, comma-separated
    const char* padButtons; ///< default gamepad buttons, comma-separated
};

/// One row per action, in the order the default file lists them. The
/// gamepad's left stick is the analog stick itself (padWord), so its
/// directions need no buttons.
constexpr ActionRow kActions[kActionCount] = {
    {Action::Start, "start", "Enter", "Start"},
    {Action::A, "a", "Z", "A"},
    {Action::B, "b", "X", "B"},
    {Action::X, "x", "A", "X"},
    {Action::Y, "y", "S", "Y"},
    {Action::PadUp, "direcional_cima", "I", "Up"},
    {Action::PadDown, "direcional_baixo", "K", "Down"},
    {Action::PadLeft, "direcional_esquerda", "J", "Left"},
    {Action::PadRight, "direcional_direita", "L", "Right"},
    {Action::StickUp, "analogico_cima", "Up", ""},
    {Action::StickDown, "analogico_baixo", "Down", ""},
    {Action::StickLeft, "analogico_esquerda", "Left", ""},
    {Action::StickRight, "analogico_direita", "Right", ""},
    {Action::LeftTrigger, "gatilho_esquerdo", "Q", "LB"},
    {Action::RightTrigger, "gatilho_direito", "W", "RB"},
    {Action::Quit, "sair", "Escape", ""},
};

/// The gamepad's lines in controles.txt: "controle_" and the action's name.
constexpr std::string_view kPadPrefix = "controle_";

/// The game's buttons in the input word, by the action that holds them.
struct ButtonBit {
    Action action;
    std::uint32_t bit;
};
// The triggers and Quit have no row here, so neither buttonWord nor padWord reports them; isHeld
// and isPadHeld still answer for them. The stick's directions are left out because they go into
// the word as axis values.
constexpr ButtonBit kButtonBits[] = {
    {Action::Start, KIT_BUTTON_START}, {Action::A, KIT_BUTTON_A},         {Action::B, KIT_BUTTON_B},
    {Action::X, KIT_BUTTON_X},         {Action::Y, KIT_BUTTON_Y},         {Action::PadUp, KIT_BUTTON_UP},
    {Action::PadDown, KIT_BUTTON_DOWN}, {Action::PadLeft, KIT_BUTTON_LEFT}, {Action::PadRight, KIT_BUTTON_RIGHT},
};

std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    // Start may equal the size, which gives an empty last item; the step past the end then
    // finishes the loop. Thus "Z, ,X" gives Z and X, and an empty text gives an empty list.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(',', start), text.size());
        std::string item = text.substr(start, end - start);
        // For an item of blanks alone the search returns npos, so this erases the whole item and
        // the next line has nothing left to trim.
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

// Opposite directions held together cancel to 0, just as neither held does.
std::int8_t axis(bool negative, bool positive) {
    return static_cast<std::int8_t>(negative == positive ? 0 : negative ? -127 : 127);
}

std::uint32_t stickBits(int x, int y) {
    // The clamp keeps a sum of two deflections from wrapping around to the other side. The cast to
    // eight bits keeps a negative value's sign bits out of the rest of the word: -127 becomes
    // 0x81.
    const auto byte = [](int v) { return std::uint32_t{static_cast<std::uint8_t>(std::clamp(v, -127, 127))}; };
    return byte(x) << KIT_STICK_X_SHIFT | byte(y) << KIT_STICK_Y_SHIFT;
}

// The cast to a signed byte restores the sign that stickBits packed away: 0x81 reads as -127.
int stickX(std::uint32_t word) { return static_cast<std::int8_t>(word >> KIT_STICK_X_SHIFT & 0xFF); }
int stickY(std::uint32_t word) { return static_cast<std::int8_t>(word >> KIT_STICK_Y_SHIFT & 0xFF); }

// With null problems, as for the defaults, an unknown name is dropped without a message.
std::vector<PadButton> padButtonList(const std::string& text, const std::string& where,
                                     std::vector<std::string>* problems) {
    std::vector<PadButton> buttons;
    for (const std::string& name : splitList(text)) {
        PadButton button{};
        if (findPadButton(name, button)) buttons.push_back(button);
        else if (problems != nullptr) problems->push_back(where + "unknown button \"" + name + "\", ignored");
    }
    return buttons;
}

std::vector<std::string> keyList(const std::string& text, const std::string& where, std::vector<std::string>& problems) {
    std::vector<std::string> keys;
    for (const std::string& name : splitList(text)) {
        // The list keeps the spelling findKeyName returns, not the player's, since isHeld compares
        // strings exactly.
        const std::string_view key = findKeyName(name);
        if (key.empty()) problems.push_back(where + "unknown key \"" + name + "\", ignored");
        else keys.emplace_back(key);
    }
    return keys;
}

} // namespace

std::string_view actionName(Action action) { return kActions[static_cast<std::size_t>(action)].name; }

Controls defaultControls() {
    Controls controls;
    for (const ActionRow& row : kActions) {
        const auto i = static_cast<std::size_t>(row.action);
        controls.keys[i] = splitList(row.keys);
        controls.padButtons[i] = padButtonList(row.padButtons, {}, nullptr);
    }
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
    text += "# Controle (gamepad): controle_acao = botao, botao\n"
            "# Botoes: A, B, X, Y, Start, Back, LB, RB, LS, RS (analogicos apertados),\n"
            "# Up, Down, Left, Right (direcional). O analogico esquerdo e o analogico do jogo;\n"
            "# sua zona morta fica em configuracoes.toml.\n";
    for (const ActionRow& row : kActions) {
        // An action without buttons is written with an empty value, which parses back to an empty
        // list.
        text += std::string(kPadPrefix) + row.name + " =" + (*row.padButtons ? " " : "") + row.padButtons + "\n";
    }
    return text;
}

Controls parseControls(std::string_view text, std::vector<std::string>& problems) {
    KeyValueText parsed = parseKeyValueText(text, kControlsFile);
    problems.insert(problems.end(), parsed.problems.begin(), parsed.problems.end());
    // Actions the text leaves out keep these defaults. A named action has its list replaced, not
    // extended, so an empty value, or one with only unknown names, leaves it unbound.
    Controls controls = defaultControls();
    for (const KeyValue& entry : parsed.entries) {
        const std::string where = std::string(kControlsFile) + " line " + std::to_string(entry.line) + ": ";
        // For example, "controle_a" sets the buttons of action "a", while plain "a" sets its keys.
        // The prefix is tested on the folded key, and findAction folds the remainder itself.
        const bool pad = foldCase(entry.key).starts_with(kPadPrefix);
        const ActionRow* row = findAction(pad ? std::string_view(entry.key).substr(kPadPrefix.size()) : entry.key);
        if (row == nullptr) {
            problems.push_back(where + "unknown action \"" + entry.key + "\", ignored");
            continue;
        }
        const auto i = static_cast<std::size_t>(row->action);
        if (pad) controls.padButtons[i] = padButtonList(entry.value, where, &problems);
        else controls.keys[i] = keyList(entry.value, where, problems);
    }
    return controls;
}

Controls loadControls(const std::filesystem::path& folder) {
    return loadPlayerFile(folder / kControlsFile, defaultControlsText(), parseControls);
}

bool isHeld(const Controls& controls, Action action, const std::set<std::string>& held) {
    const auto& keys = controls.keys[static_cast<std::size_t>(action)];
    // One held key of the list is enough; an action with no keys is never held.
    return std::any_of(keys.begin(), keys.end(), [&](const std::string& key) { return held.count(key) != 0; });
}

std::uint32_t buttonWord(const Controls& controls, const std::set<std::string>& held) {
    std::uint32_t word = 0;
    for (const ButtonBit& button : kButtonBits) {
        if (isHeld(controls, button.action, held)) word |= button.bit;
    }
    const auto on = [&](Action action) { return isHeld(controls, action, held); };
    return word | stickBits(axis(on(Action::StickLeft), on(Action::StickRight)),
                            axis(on(Action::StickUp), on(Action::StickDown)));
}

bool isPadHeld(const Controls& controls, Action action, const PadState& pad) {
    const auto& buttons = controls.padButtons[static_cast<std::size_t>(action)];
    return std::any_of(buttons.begin(), buttons.end(),
                       [&](PadButton button) { return (pad.buttons & padBit(button)) != 0; });
}

std::uint32_t padWord(const Controls& controls, const PadState& pad, int deadZonePercent) {
    std::uint32_t word = 0;
    for (const ButtonBit& button : kButtonBits) {
        if (isPadHeld(controls, button.action, pad)) word |= button.bit;
    }
    const auto on = [&](Action action) { return isPadHeld(controls, action, pad); };
    // Buttons bound to stick directions add to the analog stick: 100 to the right plus a held
    // right button makes 227, which stickBits limits to 127.
    const int x = stickByte(pad.stickX, deadZonePercent) + axis(on(Action::StickLeft), on(Action::StickRight));
    const int y = stickByte(pad.stickY, deadZonePercent) + axis(on(Action::StickUp), on(Action::StickDown));
    return word | stickBits(x, y);
}

std::uint32_t combineWords(std::uint32_t a, std::uint32_t b) {
    // Covers the bits below the stick's X field, so the packed axes stay out of the OR, which
    // would garble signed values.
    constexpr std::uint32_t kButtons = (1u << KIT_STICK_X_SHIFT) - 1;
    // Sticks pushed opposite ways offset each other: 100 and -127 give -27.
    return ((a | b) & kButtons) | stickBits(stickX(a) + stickX(b), stickY(a) + stickY(b));
}

} // namespace dm::game
