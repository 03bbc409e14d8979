#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace dm::port {

/// Wide text (UTF-16 on Windows, UTF-32 elsewhere) to UTF-8. Unpaired
/// surrogates become U+FFFD, as the system's UTF-8 code page does.
std::string toUtf8(std::wstring_view wide);

/// UTF-8 to wide text; malformed sequences become U+FFFD.
std::wstring fromUtf8(std::string_view utf8);

/// A path as UTF-8 text for log lines and messages.
std::string pathUtf8(const std::filesystem::path& path);

/// A path as the wide text that child-process argument lists take: the
/// native form on Windows, the UTF-8 bytes decoded elsewhere.
std::wstring pathWide(const std::filesystem::path& path);

/// A path from UTF-8 text (command-line arguments on Linux, test fixtures).
std::filesystem::path pathFromUtf8(std::string_view utf8);

} // namespace dm::port
