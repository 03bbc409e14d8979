// Makes an installed-game folder for the end-to-end tests of the game
// program: make_game_folder FOLDER DISC_PATH=FILE ... writes data/disc.index
// (with a bootstrap naming 1ST_READ.BIN) and copies each file to
// data/files/DISC_PATH.
#include "tests/support/game/game_folder.hpp"

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_game_folder FOLDER DISC_PATH=FILE ...\n");
        return 2;
    }
    try {
        dm::game::test::GameFolderSpec spec;
        for (int i = 2; i < argc; ++i) {
            const std::string argument = argv[i];
            const std::size_t equals = argument.find('=');
            if (equals == std::string::npos) throw std::runtime_error("not DISC_PATH=FILE: " + argument);
            std::ifstream in(argument.substr(equals + 1), std::ios::binary);
            if (!in) throw std::runtime_error("cannot read " + argument.substr(equals + 1));
            spec.files[argument.substr(0, equals)] =
                std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        }
        dm::game::test::makeGameFolder(argv[1], spec);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_game_folder: %s\n", e.what());
        return 1;
    }
    return 0;
}
