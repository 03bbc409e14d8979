// dm-recomp on Linux: arguments arrive as UTF-8 bytes, which paths keep as they are.
#include "translator/sh4/driver.hpp"

#include <iostream>

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return dm::translator::runTranslator(args, std::cerr);
}
