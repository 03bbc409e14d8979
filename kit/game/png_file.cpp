/*
 * Encodes pixels as a PNG in memory, then hands the finished bytes to an atomic file replacement.
 * encodePng lays out the rows, storedZlib wraps them uncompressed, and putChunk frames each part
 * with its length and checksum.
 */
#include "game/png_file.hpp"

#include "game/fault.hpp"
#include "game/host_files.hpp"

#include <array>
#include <string>

namespace dm::game {
namespace {

// The table is built once, on the first call. Inverting on entry and exit lets a caller pass an
// earlier result as crc to carry on over more data.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

void putBig32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void putChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    putBig32(out, static_cast<std::uint32_t>(data.size()));
    // An index and not a pointer, because the inserts may move the buffer. The checksum covers
    // type and data, while the length counts the data alone.
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBig32(out, crc32(out.data() + typeAt, data.size() + 4));
}

/// The rows (each after its filter byte, none) as a zlib stream of stored
/// blocks of at most 65535 bytes.
std::vector<std::uint8_t> storedZlib(const std::vector<std::uint8_t>& raw) {
    std::vector<std::uint8_t> out{0x78, 0x01};
    std::size_t at = 0;
    // Runs at least once, so empty input still gets the final block the stream needs.
    do {
        const std::size_t size = std::min<std::size_t>(raw.size() - at, 0xFFFF);
        const bool last = at + size == raw.size();
        out.push_back(last ? 1 : 0);
        // The length is 16 bits, low byte first, then its complement. 100000 bytes make blocks of
        // 65535 and 34465; the second's length is written A1 86 5E 79.
        out.push_back(static_cast<std::uint8_t>(size));
        out.push_back(static_cast<std::uint8_t>(size >> 8));
        out.push_back(static_cast<std::uint8_t>(~size));
        out.push_back(static_cast<std::uint8_t>(~size >> 8));
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                   raw.begin() + static_cast<std::ptrdiff_t>(at + size));
        at += size;
    } while (at < raw.size());
    // Adler-32 of the unwrapped bytes. Reducing at each step keeps both sums below 65521, so b
    // fits the upper half; unlike the block lengths, it is stored high byte first.
    std::uint32_t a = 1, b = 0;
    for (const std::uint8_t byte : raw) {
        a = (a + byte) % 65521u;
        b = (b + a) % 65521u;
    }
    putBig32(out, (b << 16) | a);
    return out;
}

} // namespace

std::vector<std::uint8_t> encodePng(const std::uint32_t* pixels, unsigned width, unsigned height) {
    std::vector<std::uint8_t> raw;
    raw.reserve((std::size_t{width} * 3 + 1) * height);
    for (unsigned y = 0; y < height; ++y) {
        // Each row starts with filter byte 0, so a row of 320 pixels takes 961 bytes. The pixel's
        // top byte is dropped.
        raw.push_back(0);
        for (unsigned x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[std::size_t{y} * width + x];
            raw.push_back(static_cast<std::uint8_t>(p >> 16));
            raw.push_back(static_cast<std::uint8_t>(p >> 8));
            raw.push_back(static_cast<std::uint8_t>(p));
        }
    }
    std::vector<std::uint8_t> header;
    putBig32(header, width);
    putBig32(header, height);
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB, deflate, no filter choice, no interlace
    std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The order matters: the header must come first and the empty IEND last.
    putChunk(out, "IHDR", header);
    putChunk(out, "IDAT", storedZlib(raw));
    putChunk(out, "IEND", {});
    return out;
}

void writePng(const std::string& file, const std::uint32_t* pixels, unsigned width, unsigned height) {
    const std::vector<std::uint8_t> bytes = encodePng(pixels, width, height);
    try {
        // Turning the name into a path is inside the try too, so a failure there is also reported
        // with the file's name.
        replaceFileAtomically(pathFromUtf8(file), bytes);
    } catch (const std::exception& e) {
        throw GameFault("cannot write the screenshot " + file + ": " + e.what());
    }
}

} // namespace dm::game
