/*
 * Builds a 16-bit PCM WAV image in memory and puts it on disk. encodeWav appends a 44-byte header
 * and then the samples, all through the little-endian put helpers. writeWav finishes encoding
 * before it starts on the file, and turns a failed replacement into GameFault.
 */
#include "game/wav_file.hpp"

#include "game/fault.hpp"
#include "game/host_files.hpp"

#include <algorithm>
#include <limits>

namespace dm::game {
namespace {

// Bits above the low 16 are dropped: 0x12345 appends 45 23.
void put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    put16(out, value & 0xFFFFu);
    put16(out, value >> 16);
}

// The fifth char is the terminating null, which stays out of the output.
void putTag(std::vector<std::uint8_t>& out, const char (&tag)[5]) { out.insert(out.end(), tag, tag + 4); }

constexpr std::size_t kHeaderBytes = 44;

} // namespace

std::vector<std::uint8_t> encodeWav(std::span<const std::int16_t> samples, AudioFormat format) {
    // RIFF counts in 32 bits: a recording past 4 GiB keeps what fits.
    const std::size_t most = (std::numeric_limits<std::uint32_t>::max() - kHeaderBytes) / 2;
    const std::size_t frameValues = static_cast<std::size_t>(format.channels);
    std::size_t count = std::min(samples.size(), most);
    // Drops a trailing partial frame: 7 stereo values become 6. The channel count must not be
    // zero.
    count -= count % frameValues;
    const auto dataBytes = static_cast<std::uint32_t>(count * 2);
    const auto channels = static_cast<std::uint32_t>(format.channels);
    const auto rate = static_cast<std::uint32_t>(format.rate);

    std::vector<std::uint8_t> out;
    out.reserve(kHeaderBytes + dataBytes);
    putTag(out, "RIFF");
    // Counts what follows this field: the 44 header bytes less the first 8, plus the samples.
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, channels);
    put32(out, rate);
    put32(out, rate * channels * 2); // bytes a second
    put16(out, channels * 2);        // bytes a frame
    put16(out, 16);
    putTag(out, "data");
    put32(out, dataBytes);
    // The cast keeps the bit pattern: -2 goes out as FE FF.
    for (std::size_t i = 0; i < count; ++i) put16(out, static_cast<std::uint16_t>(samples[i]));
    return out;
}

void writeWav(const std::string& file, std::span<const std::int16_t> samples, AudioFormat format) {
    const std::vector<std::uint8_t> bytes = encodeWav(samples, format);
    try {
        replaceFileAtomically(pathFromUtf8(file), bytes);
    } catch (const std::exception& e) {
        throw GameFault("cannot write " + file + ": " + e.what());
    }
}

} // namespace dm::game
