#pragma once

#include "builder/disc/iso9660.hpp"

#include <filesystem>

namespace dm::builder {

/// Writes the index as a "DMDISC01" file, replacing any file there. Throws
/// naming the file when it cannot be written in full (see OutputFile), and
/// "cannot write the disc index" when a count or path does not fit its field.
void writeDiscIndex(const DiscIndex& index, const std::filesystem::path& path);

} // namespace dm::builder
