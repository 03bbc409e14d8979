#pragma once
// Host views of the game's RAM for the system calls, which move whole
// buffers (frames, file data, samples) instead of single loads and stores.
#include "sh4/image.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace dm::game {

/// The host bytes behind `size` bytes of RAM at an SH-4 address (any
/// mirror). Throws GameFault naming the range when any of them is not RAM.
std::uint8_t* guestBytes(zr::sh4::Sh4Bus& bus, std::uint32_t address, std::uint32_t size);

/// The NUL-terminated text at `address`; nullopt when no terminator comes
/// within `maxLength` bytes. Throws GameFault when the text runs out of RAM
/// first.
std::optional<std::string> guestString(zr::sh4::Sh4Bus& bus, std::uint32_t address, std::size_t maxLength);

} // namespace dm::game
