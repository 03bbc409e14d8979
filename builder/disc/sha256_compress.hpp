#pragma once

#include <cstddef>
#include <cstdint>

namespace dm::builder {

/// Processes whole 64-byte blocks into the chaining words.
using Sha256Compress = void (*)(std::uint32_t state[8], const std::uint8_t* data, std::size_t blocks);

/// The compression function in the processor's SHA instructions, or null
/// when this processor (or this build's architecture) has none.
Sha256Compress acceleratedSha256Compress();

} // namespace dm::builder
