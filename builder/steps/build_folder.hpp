#pragma once

#include "builder/toolchain/toolchain.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace dm::builder {

/// The CMake build folder of an output folder: the user's cache folder, then
/// DuskmereRecomp/build/ and the first 16 hexadecimal digits of the SHA-256 of
/// the absolute output folder in UTF-8. One written form of one output folder
/// (a trailing separator makes another) has one build folder.
std::filesystem::path buildFolderFor(const std::filesystem::path& outputFolder);

/// The text of the build folder's identity file: which kit and which compiler
/// (the toolchain file of the portable compiler, else the compiler's root) the
/// build tree was made for.
std::string buildIdentity(const std::filesystem::path& kitFolder, const Toolchain& toolchain);

/// The configure command: CMake on the kit, Ninja generator, Release, Vulkan
/// renderer, the toolchain file or the installed compiler, and the generated
/// sources.
std::vector<std::wstring> configureArguments(const Toolchain& toolchain, const std::filesystem::path& kitFolder,
                                             const std::filesystem::path& buildFolder,
                                             const std::filesystem::path& generatedFolder);

/// The compile command: CMake builds the kit's Duskmere target.
std::vector<std::wstring> compileArguments(const Toolchain& toolchain, const std::filesystem::path& buildFolder);

} // namespace dm::builder
