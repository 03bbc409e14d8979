/*
 * Passes the arguments after the program name to the console builder, each as text and path.
 */
#include "console/console_builder.hpp"

#include <iostream>

int main(int argc, char** argv) {
    std::vector<dm::console::Argument> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back({argv[i], std::filesystem::path(argv[i])});
    return dm::console::runConsoleBuilder(arguments, std::cout, std::cerr);
}
