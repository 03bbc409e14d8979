#pragma once

#include "builder/build.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace dm::console {

/// One command-line argument: its UTF-8 text for matching options, and the
/// same argument as a path, taken unchanged from the platform's own form.
struct Argument {
    std::string text;
    std::filesystem::path path;
};

/// What the command line asks for, or why it was refused.
struct CommandLine {
    bool accepted = false;
    int exitCode = 0;       ///< 2 when refused
    std::string errorText;  ///< what to write to standard error when refused
    builder::Request request;
    bool progressMode = false;
};

/// Reads the arguments after the program name.
CommandLine parseCommandLine(const std::vector<Argument>& arguments);

} // namespace dm::console
