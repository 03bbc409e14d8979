/*
 * Spells numbers and addresses as generated C++ literals, with the string functions and the stream
 * operators sharing formatHex so that their text cannot differ.
 */
#include "translator/sh4/text_forms.hpp"

#include <charconv>

namespace dm::translator {

namespace {

// Writes hexLiteral into buffer (at least 11 bytes); returns its length.
std::size_t formatHex(char* buffer, std::uint32_t value) {
    buffer[0] = '0';
    buffer[1] = 'x';
    // Eight hex digits are the most a 32-bit value needs, so the range cannot overflow and the
    // error code is not checked.
    char* end = std::to_chars(buffer + 2, buffer + 10, value, 16).ptr;
    *end++ = 'u';
    return static_cast<std::size_t>(end - buffer);
}

} // namespace

std::string hexLiteral(std::uint32_t value) {
    char buffer[16];
    return std::string(buffer, formatHex(buffer, value));
}

std::string pcExpression(std::uint32_t offset) {
    return "(alias + " + hexLiteral(offset) + ")";
}

std::ostream& operator<<(std::ostream& os, Hex hex) {
    char buffer[16];
    return os.write(buffer, static_cast<std::streamsize>(formatHex(buffer, hex.value)));
}

std::ostream& operator<<(std::ostream& os, Pc pc) {
    char buffer[32] = "(alias + ";
    // Length of "(alias + "; the literal is written over the terminating null.
    const std::size_t prefix = 9;
    std::size_t length = prefix + formatHex(buffer + prefix, pc.offset);
    buffer[length++] = ')';
    return os.write(buffer, static_cast<std::streamsize>(length));
}

std::ostream& operator<<(std::ostream& os, Dec dec) {
    // A 64-bit value has at most 20 decimal digits.
    char buffer[24];
    char* end = std::to_chars(buffer, buffer + sizeof buffer, dec.value).ptr;
    return os.write(buffer, end - buffer);
}

std::string pathText(const std::filesystem::path& path) {
    // u8string yields char8_t elements in C++20, hence the copy element by element into char.
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace dm::translator
