#pragma once
// Sound written as a WAV file for --record: 16-bit PCM, the RIFF header
// followed by the samples as they are, interleaved, little-endian.
#include "game/audio_out.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace dm::game {

/// The WAV file's bytes for `samples` (all channels' interleaved) in `format`.
std::vector<std::uint8_t> encodeWav(std::span<const std::int16_t> samples, AudioFormat format);

/// Writes it to `file` (UTF-8, as the command line gave it) whole or not at
/// all. Throws GameFault naming the file when it cannot.
void writeWav(const std::string& file, std::span<const std::int16_t> samples, AudioFormat format);

} // namespace dm::game
