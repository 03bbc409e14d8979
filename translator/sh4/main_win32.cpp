// dm-recomp on Windows: arguments arrive as UTF-16 so that any path works.
#include "translator/sh4/driver.hpp"

#include <fcntl.h>
#include <io.h>
#include <cstdio>
#include <iostream>

int wmain(int argc, wchar_t** argv) {
    // The failure line ends in a bare line feed, as on Linux.
    _setmode(_fileno(stderr), _O_BINARY);
    std::vector<std::filesystem::path> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return dm::translator::runTranslator(args, std::cerr);
}
