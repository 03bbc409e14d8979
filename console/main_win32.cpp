#include "builder/port/text_encoding.hpp"
#include "console/console_builder.hpp"

#include <iostream>

// Wide arguments, so that any path Windows accepts reaches the pipeline unchanged.
int wmain(int argc, wchar_t** argv) {
    std::vector<dm::console::Argument> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.push_back({dm::port::toUtf8(argv[i]), std::filesystem::path(std::wstring(argv[i]))});
    }
    return dm::console::runConsoleBuilder(arguments, std::cout, std::cerr);
}
