/*
 * Translates SH-4 addresses for the system calls through Sh4Bus::ramOffset, turning its negative
 * result into a GameFault.
 */
#include "game/guest_memory.hpp"

#include "game/fault.hpp"

namespace dm::game {

std::uint8_t* guestBytes(zr::sh4::Sh4Bus& bus, std::uint32_t address, std::uint32_t size) {
    const std::int64_t offset = size > zr::sh4::Sh4Bus::kRamSize ? -1 : zr::sh4::Sh4Bus::ramOffset(address, size);
    if (offset < 0) {
        throw GameFault("the " + std::to_string(size) + " bytes at " + hex32(address) + " are not all in RAM");
    }
    return bus.ram() + offset;
}

std::optional<std::string> guestString(zr::sh4::Sh4Bus& bus, std::uint32_t address, std::size_t maxLength) {
    std::string text;
    // The bound is inclusive to leave room for the terminator: with maxLength 64, 64 characters
    // pass and 65 give nullopt. Checking byte by byte lets a short text end right at the top of
    // RAM.
    for (std::size_t i = 0; i <= maxLength; ++i) {
        const std::int64_t offset = zr::sh4::Sh4Bus::ramOffset(address + static_cast<std::uint32_t>(i), 1);
        if (offset < 0) throw GameFault("the text at " + hex32(address) + " is not in RAM");
        const char c = static_cast<char>(bus.ram()[offset]);
        if (c == '\0') return text;
        text.push_back(c);
    }
    return std::nullopt;
}

} // namespace dm::game
