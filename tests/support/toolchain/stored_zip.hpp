#pragma once

#include "tests/support/toolchain/portable_standins.hpp"

#include <optional>
#include <string>
#include <vector>

// Zip archives without compression: enough for the stand-in archives of the
// Windows tests and for the stand-in tar.exe that unpacks them under Wine.
namespace dm::testing {

/// The bytes of a zip archive that stores `entries` as they are.
std::string storedZip(const std::vector<ArchiveEntry>& entries);

/// The entries of a zip archive whose entries are all stored; nothing when
/// the bytes are not such an archive.
std::optional<std::vector<ArchiveEntry>> readStoredZip(const std::string& bytes);

} // namespace dm::testing
