#pragma once
// Writes the generated sources and reports of one image into a folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace dm::translator {

inline constexpr std::size_t kPartPositions = 8192;

/// The folder, inside the output folder, of the fast form: the same
/// translation, framed for speed (pages of 256 positions, gotos inside a
/// page, no stop tests, cases only where control can enter), one
/// fast/part_<k>.cpp per part, fast/words*.cpp (each word's specified text) and
/// fast/form.txt.
inline constexpr std::string_view kFastFolder = "fast";
inline constexpr std::string_view kFastFormFile = "form.txt";
/// The number of the fast form's layout, which the kit checks (its
/// DM_FAST_FORM): a change of the frame that the kit's units must follow
/// takes a new number.
inline constexpr unsigned kFastForm = 3;
/// Names this translator's build: a digest of its sources.
extern const std::string_view kTranslatorIdentity;

/// Writes dispatch.cpp, part_<k>.cpp, dynamic.tsv, the fast form and, last,
/// coverage.txt. Throws on any failure; coverage.txt exists only after a
/// complete run.
void writeOutput(std::span<const std::uint16_t> image, const std::filesystem::path& folder);

} // namespace dm::translator
