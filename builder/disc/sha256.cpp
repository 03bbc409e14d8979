/*
 * Computes SHA-256 over a stream of bytes. update() gathers input into 64-byte blocks and hands
 * them to the function that compress points to, portable or accelerated; finish() sends the
 * padding through update() too, so the last block takes the same path. Both functions keep the
 * eight words of state_ in the same order, so compress may change between two updates of one
 * digest.
 */
#include "builder/disc/sha256.hpp"

#include "builder/disc/disc_platform.hpp"
#include "builder/disc/sha256_compress.hpp"

#include <cstring>
#include <vector>

namespace dm::builder {
namespace {

// n must be 1 to 31: with 0 the left shift would be by 32, which is undefined for a 32-bit value.
constexpr std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

std::uint32_t loadBigEndian(const std::uint8_t* p) {
    // The casts come before the shifts because a promoted int shifted by 24 could reach the sign
    // bit. Bytes 61 62 63 80 (hex) give 0x61626380.
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

void compressPortable(std::uint32_t state[8], const std::uint8_t* data, std::size_t blocks) {
    for (; blocks != 0; --blocks, data += 64) {
        std::uint32_t w[64];
        for (int t = 0; t < 16; ++t) w[t] = loadBigEndian(data + 4 * t);
        for (int t = 16; t < 64; ++t) {
            const std::uint32_t s0 = rotr(w[t - 15], 7) ^ rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
            const std::uint32_t s1 = rotr(w[t - 2], 17) ^ rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
            w[t] = w[t - 16] + s0 + w[t - 7] + s1;
        }
        std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
        std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
        for (int t = 0; t < 64; ++t) {
            const std::uint32_t t1 =
                h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + roundConstants[t] + w[t];
            const std::uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            // Shifted from h down to a so that each value is read before it is overwritten; e
            // takes the old d before d takes c.
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        state[0] += a; state[1] += b; state[2] += c; state[3] += d;
        state[4] += e; state[5] += f; state[6] += g; state[7] += h;
    }
}

Sha256Compress chosenCompress() {
    const Sha256Compress accelerated = acceleratedSha256Compress();
    return accelerated != nullptr ? accelerated : compressPortable;
}

// Chosen once per process from what the processor offers.
Sha256Compress compress = chosenCompress();

} // namespace

bool setSha256Acceleration(bool enabled) {
    // Compares the function in use, so after switching on without SHA instructions the next call
    // still returns false.
    const bool previous = compress != compressPortable;
    compress = enabled ? chosenCompress() : compressPortable;
    return previous;
}

Sha256::Sha256()
    : state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19},
      block_{} {}

void Sha256::update(const void* data, std::uint64_t length) {
    // An empty update may come with a null pointer, which memcpy must never see.
    if (length == 0) return;
    auto* in = static_cast<const std::uint8_t*>(data);
    total_ += length;
    // With 60 bytes buffered and 200 arriving, 4 complete the block, 192 go to compress straight
    // from the caller's memory as 3 blocks, and 4 stay in block_.
    if (buffered_ != 0) {
        const std::uint64_t take = std::min<std::uint64_t>(64 - buffered_, length);
        std::memcpy(block_ + buffered_, in, take);
        buffered_ += static_cast<std::uint32_t>(take);
        in += take;
        length -= take;
        // The block is still incomplete; going on would set buffered_ to 0 and lose its bytes.
        if (buffered_ < 64) return;
        compress(state_, block_, 1);
        buffered_ = 0;
    }
    const std::uint64_t blocks = length / 64;
    if (blocks != 0) compress(state_, in, static_cast<std::size_t>(blocks));
    in += blocks * 64;
    length -= blocks * 64;
    if (length != 0) std::memcpy(block_, in, length);
    buffered_ = static_cast<std::uint32_t>(length);
}

std::array<std::uint8_t, 32> Sha256::finish() {
    // Taken before update() adds the padding to total_.
    const std::uint64_t bits = total_ * 8;
    std::uint8_t padding[72] = {0x80};
    // The 8 length bytes must end a block. For "abc", 1 + 52 + 8 = 61 bytes fill the block after
    // the 3 buffered; with 56 buffered it takes 1 + 63 + 8 = 72, the full size of padding, and a
    // second block.
    const std::uint32_t zeros = buffered_ < 56 ? 55 - buffered_ : 119 - buffered_;
    for (int i = 0; i < 8; ++i) padding[1 + zeros + i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
    update(padding, 1 + zeros + 8);
    std::array<std::uint8_t, 32> digest{};
    for (int i = 0; i < 8; ++i) {
        for (int k = 0; k < 4; ++k) digest[4 * i + k] = static_cast<std::uint8_t>(state_[i] >> (24 - 8 * k));
    }
    return digest;
}

std::string Sha256::hexDigest() {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t byte : finish()) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

std::string sha256File(const std::filesystem::path& path) {
    const SharedReadFile file(path);
    if (!file.isOpen()) return {};
    constexpr std::size_t chunk = 1048576;
    std::vector<std::uint8_t> buffer(chunk);
    Sha256 sha;
    std::uint64_t offset = 0;
    for (;;) {
        const std::size_t got = file.readAt(offset, buffer.data(), chunk);
        sha.update(buffer.data(), got);
        offset += got;
        if (got < chunk) break;
    }
    return sha.hexDigest();
}

} // namespace dm::builder
