#pragma once

#include <filesystem>
#include <string>

namespace dm::builder {

/// The extension of a disc image's file name (from its last dot; a name whose
/// only dot is its first character has none), in lower case.
std::string discImageExtension(const std::filesystem::path& image);

} // namespace dm::builder
