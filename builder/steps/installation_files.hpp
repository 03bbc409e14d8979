#pragma once

#include "builder/build.hpp"

#include <filesystem>
#include <string>

namespace dm::builder {

/// LEIA-ME.txt: what the installation is, its keys and where its data came from.
std::string readmeText();

/// instalacao.toml for a saves choice other than unchanged.
std::string savesChoiceText(SavesLocation saves);

} // namespace dm::builder
