#pragma once

#include "builder/disc/iso9660.hpp"

#include <filesystem>

namespace dm::builder {

/// Writes the index as a "DMDISC01" file, replacing any file there. Throws
/// "cannot write the disc index" when the file cannot be written in full.
void writeDiscIndex(const DiscIndex& index, const std::filesystem::path& path);

} // namespace dm::builder
