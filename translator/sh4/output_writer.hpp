#pragma once
// Writes the generated sources and reports of one image into a folder.
#include <cstdint>
#include <filesystem>
#include <span>

namespace dm::translator {

inline constexpr std::size_t kPagePositions = 256;
inline constexpr std::size_t kPartPositions = 8192;

/// Writes dispatch.cpp, part_<k>.cpp, dynamic.tsv and, last, coverage.txt.
/// Throws on any failure; coverage.txt exists only after a complete run.
void writeOutput(std::span<const std::uint16_t> image, const std::filesystem::path& folder);

} // namespace dm::translator
