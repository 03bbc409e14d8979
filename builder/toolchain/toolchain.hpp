#pragma once

#include "builder/toolchain/process.hpp"

#include <filesystem>

namespace dm::builder {

/// The compiler that configures and builds the kit: an installed one (found by
/// findCompiler) or the portable one. An empty toolchainFile marks an
/// installed compiler.
struct Toolchain {
    std::filesystem::path root;          ///< the installation folder, or the compiler itself on Linux
    std::filesystem::path cmake;         ///< the CMake program to configure and build with
    std::filesystem::path ninja;         ///< the Ninja program CMake is pointed at
    std::filesystem::path toolchainFile; ///< CMake toolchain file; empty for an installed compiler
    EnvironmentMap environment;          ///< the environment CMake and the compiler run in
};

} // namespace dm::builder
