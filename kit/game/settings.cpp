/*
 * Turns the text of the player's settings file into a Settings value. loadSettings passes the
 * default text and parseSettings to loadPlayerFile, which creates a missing file, reads it, has it
 * parsed and prints the problems. parseSettings starts from the defaults and lets each accepted
 * entry replace one field. The small value parsers leave their output untouched when they refuse a
 * text, and that is what keeps a bad value out of the settings.
 */
#include "game/settings.hpp"

#include "game/text_file.hpp"

#include <charconv>

namespace dm::game {
namespace {

// The number must fill the whole text and lie within low to high, both included. With 1 to 6, "3"
// is accepted, while "7", "2x", "+2" and an empty text are refused; a number too large for int is
// refused too.
bool parseInt(const std::string& text, int low, int high, int& value) {
    int parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc{} || end != text.data() + text.size() || parsed < low || parsed > high) return false;
    value = parsed;
    return true;
}

// Exact and case-sensitive: "True" and "1" are refused.
bool parseBool(const std::string& text, bool& value) {
    if (text != "true" && text != "false") return false;
    value = text == "true";
    return true;
}

bool parseRenderer(const std::string& text, bool& gpu) {
    if (text != "software" && text != "gpu") return false;
    gpu = text == "gpu";
    return true;
}

} // namespace

// Keep these values equal to the initialisers in Settings, and the names equal to those
// parseSettings compares; otherwise a newly written file would give other settings than an empty
// one.
std::string defaultSettingsText() {
    return std::string("# Duskmere: configuracoes. Apague este arquivo para voltar aos valores padrao.\n"
           "# escala: tamanho da janela, 320x240 vezes 1 a 6.\n"
           "escala = 2\n"
           "# tela_cheia: true ou false (Alt+Enter alterna durante o jogo).\n"
           "tela_cheia = false\n"
           "# volume: 0 a 100 (Duskmere --mute desliga o som).\n"
           "volume = 100\n"
           "# zona_morta: quanto do curso do analogico do controle nao conta, 0 a 90 (por cento).\n"
           "zona_morta = ") + std::to_string(kDefaultDeadZone) + "\n" +
           "# segundo_controle: true liga um segundo controle no console, jogado pelo segundo gamepad.\n"
           "segundo_controle = false\n" +
           "# renderizacao: software (exato, o padrao) ou gpu (a placa de video desenha as cenas do console).\n"
           "renderizacao = software\n"
           "# resolucao_interna: com renderizacao = gpu, a resolucao do console vezes 1 a 4.\n"
           "resolucao_interna = 1\n";
}

// Entries apply in file order, so a later valid line replaces an earlier one: volume 30, then
// volume 50, gives 50.
Settings parseSettings(std::string_view text, std::vector<std::string>& problems) {
    KeyValueText parsed = parseKeyValueText(text, kSettingsFile);
    problems.insert(problems.end(), parsed.problems.begin(), parsed.problems.end());
    Settings settings;
    for (const KeyValue& entry : parsed.entries) {
        bool ok = false;
        if (entry.key == "escala") ok = parseInt(entry.value, 1, 6, settings.scale);
        else if (entry.key == "tela_cheia") ok = parseBool(entry.value, settings.fullScreen);
        else if (entry.key == "volume") ok = parseInt(entry.value, 0, 100, settings.volume);
        else if (entry.key == "zona_morta") ok = parseInt(entry.value, 0, kMaxDeadZone, settings.deadZone);
        else if (entry.key == "segundo_controle") ok = parseBool(entry.value, settings.secondController);
        else if (entry.key == "renderizacao") ok = parseRenderer(entry.value, settings.gpuRender);
        else if (entry.key == "resolucao_interna") ok = parseInt(entry.value, 1, 4, settings.internalScale);
        else {
            problems.push_back(std::string(kSettingsFile) + " line " + std::to_string(entry.line) +
                               ": unknown setting \"" + entry.key + "\", ignored");
            // Skips the check below, which would report the same line a second time as a bad
            // value.
            continue;
        }
        if (!ok) {
            problems.push_back(std::string(kSettingsFile) + " line " + std::to_string(entry.line) +
                               ": bad value \"" + entry.value + "\" for " + entry.key + ", default kept");
        }
    }
    return settings;
}

Settings loadSettings(const std::filesystem::path& folder) {
    return loadPlayerFile(folder / kSettingsFile, defaultSettingsText(), parseSettings);
}

} // namespace dm::game
