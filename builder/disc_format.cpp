/*
 * Takes a file name's extension and lowers only A to Z, whatever the locale, so "Game.GDI" gives
 * ".gdi" and other bytes stay unchanged.
 */
#include "builder/disc_format.hpp"

#include "builder/port/text_encoding.hpp"

#include <algorithm>

namespace dm::builder {

std::string discImageExtension(const std::filesystem::path& image) {
    std::string extension = port::pathUtf8(image.filename().extension());
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return extension;
}

} // namespace dm::builder
