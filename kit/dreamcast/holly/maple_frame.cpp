/*
 * Converts maple headers, payload bytes and device info to and from the 32-bit words a frame
 * carries. Shifts lay every value out lowest byte first, so the result does not depend on the
 * host's byte order. Device info is gathered as bytes first and then goes through packBytes.
 */
#include "dreamcast/holly/maple_frame.hpp"

#include <algorithm>

namespace dm::dreamcast {

// Bit 5 is tested first because a main unit's address can carry slot bits too: 0x21 gives 0, 0x04
// gives 3, and 0x40, a port alone, gives kUnits.
unsigned maple::unitOf(std::uint8_t address) {
    if (address & 0x20u) return 0;
    for (unsigned unit = 1; unit < kUnits; ++unit) {
        if (address & (1u << (unit - 1))) return unit;
    }
    return kUnits;
}

std::uint32_t MapleFrame::header() const {
    // The length has one byte, so a payload of 256 words would read as 0.
    return std::uint32_t{command} | std::uint32_t{recipient} << 8 | std::uint32_t{sender} << 16 |
           static_cast<std::uint32_t>(payload.size() & 0xFFu) << 24;
}

// The length in bits 31-24 is dropped; a caller that needs it must take it from the word.
MapleFrame MapleFrame::fromHeader(std::uint32_t word) {
    MapleFrame frame;
    frame.command = static_cast<std::uint8_t>(word);
    frame.recipient = static_cast<std::uint8_t>(word >> 8);
    frame.sender = static_cast<std::uint8_t>(word >> 16);
    return frame;
}

std::vector<std::uint32_t> packBytes(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint32_t> words((bytes.size() + 3) / 4, 0);
    for (std::size_t i = 0; i < bytes.size(); ++i) words[i / 4] |= std::uint32_t{bytes[i]} << (8 * (i % 4));
    return words;
}

std::vector<std::uint8_t> unpackWords(std::span<const std::uint32_t> words) {
    std::vector<std::uint8_t> bytes(words.size() * 4);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(words[i / 4] >> (8 * (i % 4)));
    return bytes;
}

namespace {

// Adds exactly `width` bytes, cutting longer text, so the fields after it keep their offsets.
void putText(std::vector<std::uint8_t>& bytes, std::string_view text, std::size_t width) {
    const std::size_t used = std::min(text.size(), width);
    bytes.insert(bytes.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(used));
    bytes.insert(bytes.end(), width - used, ' ');
}

void put16(std::vector<std::uint8_t>& bytes, std::uint16_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    put16(bytes, static_cast<std::uint16_t>(value));
    put16(bytes, static_cast<std::uint16_t>(value >> 16));
}

} // namespace

// The widths fix the size: 4 + 12 + 1 + 1 + 30 + 60 + 2 + 2 = 112 bytes, or 28 words; the
// version's 80 bytes make it 48.
std::vector<std::uint32_t> MapleDeviceInfo::words(bool extended) const {
    std::vector<std::uint8_t> bytes;
    put32(bytes, functions);
    for (const std::uint32_t data : functionData) put32(bytes, data);
    bytes.push_back(areaCode);
    bytes.push_back(connectorDirection);
    putText(bytes, name, 30);
    putText(bytes, licence, 60);
    put16(bytes, standbyPower);
    put16(bytes, maxPower);
    if (extended) putText(bytes, version, 80);
    return packBytes(bytes);
}

} // namespace dm::dreamcast
