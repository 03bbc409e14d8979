#pragma once

#include "builder/build.hpp"

#include <filesystem>
#include <string>

namespace dm::builder {

/// LEIA-ME.txt: what the installation is, its keys and where its data came from.
std::string readmeText();

/// instalacao.toml for a saves choice other than unchanged.
std::string savesChoiceText(SavesLocation saves);

/// Writes `text` (lines ended by line feeds) in the platform's text mode:
/// carriage return and line feed on Windows. Throws Failure naming the file
/// when it cannot be written whole.
void writeTextFile(const std::filesystem::path& file, const std::string& text);

} // namespace dm::builder
