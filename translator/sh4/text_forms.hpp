#pragma once
// Text forms shared by every part of the translator: numbers as the generated
// code spells them, and the coverage counts of one run.
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>

namespace dm::translator {

/// Outcome counts of one translation. Every position adds 1 to exactly one of
/// illegal_encodings, invalid_delay_slots and translated_positions;
/// dynamic_transfer_positions counts a subset of the translated positions.
struct CoverageCounters {
    std::uint32_t illegal_encodings = 0;
    std::uint32_t invalid_delay_slots = 0;
    std::uint32_t dynamic_transfer_positions = 0;
    std::uint32_t translated_positions = 0;
};

/// "0x" + lower-case hex without leading zeros + "u" (0 gives 0x0u).
std::string hexLiteral(std::uint32_t value);
/// "(alias + " + hexLiteral(offset) + ")": an address relative to the image.
std::string pcExpression(std::uint32_t offset);

// Stream manipulators with the same text as the functions above, without a
// temporary string; the writer emits millions of them.
struct Hex { std::uint32_t value; };
struct Pc { std::uint32_t offset; };
struct Dec { std::uint64_t value; };
std::ostream& operator<<(std::ostream& os, Hex hex);
std::ostream& operator<<(std::ostream& os, Pc pc);
std::ostream& operator<<(std::ostream& os, Dec dec);

/// A path as UTF-8 text for messages.
std::string pathText(const std::filesystem::path& path);

} // namespace dm::translator
