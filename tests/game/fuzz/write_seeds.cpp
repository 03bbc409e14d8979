// Writes the fuzzers' first inputs, the files the game and the builder
// write themselves: write_seeds CONTROLS_DIR SETTINGS_DIR INDEX_DIR puts the
// commented default controles.txt and configuracoes.toml (with line feeds,
// and with carriage returns as Windows writes them) and a data/disc.index
// of a small installed game into those folders.
#include "game/controls.hpp"
#include "game/settings.hpp"
#include "tests/support/game/game_folder.hpp"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

void writeFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string withCarriageReturns(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

void writeTextSeeds(const std::filesystem::path& folder, const std::string& text) {
    writeFile(folder / "default", text);
    writeFile(folder / "default-crlf", withCarriageReturns(text));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: write_seeds CONTROLS_DIR SETTINGS_DIR INDEX_DIR\n");
        return 2;
    }
    try {
        writeTextSeeds(argv[1], dm::game::defaultControlsText());
        writeTextSeeds(argv[2], dm::game::defaultSettingsText());
        const std::filesystem::path game = std::filesystem::path(argv[3]) / "game";
        dm::game::test::GameFolderSpec spec;
        spec.files = {{"1ST_READ.BIN", "boot"}, {"DATA/HELLO.TXT", "hello world"}, {"MODE.TXT", "calls"}};
        dm::game::test::makeGameFolder(game, spec);
        std::filesystem::copy_file(game / "data" / "disc.index", std::filesystem::path(argv[3]) / "seed1",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove_all(game);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "write_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
