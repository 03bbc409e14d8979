#pragma once
// The program's entry: command line, image rules, output folder, and the one
// line on standard error that every failure ends with.
#include <cstdint>
#include <filesystem>
#include <istream>
#include <ostream>
#include <vector>

namespace dm::translator {

/// Largest accepted image size in bytes (every byte offset fits 32 bits).
inline constexpr std::uint64_t kMaxImageBytes = 0xFFFFFFFDu;

/// Reads size bytes from input as little-endian 16-bit words. size must be
/// even; throws "incomplete image" when the stream ends early.
std::vector<std::uint16_t> readImage(std::istream& input, std::uint64_t size);

/// Runs the translator on its arguments (without the program name); returns
/// the exit code, having written any failure as one line to err.
int runTranslator(const std::vector<std::filesystem::path>& args, std::ostream& err);

} // namespace dm::translator
