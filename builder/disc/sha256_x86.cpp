// The SHA-256 compression function in the x86 SHA extensions, used when the
// processor reports them; other architectures get no accelerated variant.
#include "builder/disc/sha256_compress.hpp"

#if defined(__x86_64__) || defined(__i386__)

#include <cpuid.h>
#include <immintrin.h>

namespace dm::builder {
namespace {

#define DM_SHA_TARGET __attribute__((target("sha,sse4.1,ssse3")))

// This is an aligned load, so roundConstants must start on a 16-byte boundary. Group 15 reads
// words 60 to 63.
DM_SHA_TARGET inline __m128i constants(int group) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(roundConstants + 4 * group));
}

DM_SHA_TARGET void compressShaExtensions(std::uint32_t state[8], const std::uint8_t* data, std::size_t blocks) {
    // Reverses the bytes within each 32-bit word, as the message is big-endian and the lanes are
    // little-endian.
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    // The round instruction wants the state split into a, b, e, f and c, d, g, h, highest lane
    // first; the variable names spell the lanes in that order.
    __m128i cdab = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0xB1);
    __m128i efgh = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4)), 0x1B);
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);

    for (; blocks != 0; --blocks, data += 64) {
        const __m128i savedAbef = abef;
        const __m128i savedCdgh = cdgh;
        __m128i w[4];
        for (int i = 0; i < 4; ++i) {
            w[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i)), byteSwap);
        }
        // Group g uses w[g % 4]; while it runs, the schedule for group g + 1
        // is finished (msg2) and the one for group g + 3 begun (msg1).
#pragma GCC unroll 16
        for (int g = 0; g < 16; ++g) {
            __m128i& current = w[g % 4];
            __m128i& next = w[(g + 1) % 4];
            __m128i& previous = w[(g + 3) % 4];
            __m128i message = _mm_add_epi32(current, constants(g));
            // Two rounds with the low two lanes of message. The result is the new abef while the
            // old abef serves as the new cdgh, so the variables swap roles here and the second
            // call swaps them back.
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, message);
            if (g >= 3 && g <= 14) {
                // Adds the words seven places back: at g = 3, words 16 to 19 get words 9 to 12.
                next = _mm_add_epi32(next, _mm_alignr_epi8(current, previous, 4));
                next = _mm_sha256msg2_epu32(next, current);
            }
            // Brings the upper two lanes down for the next two rounds.
            message = _mm_shuffle_epi32(message, 0x0E);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, message);
            // Must follow the alignr above, which needs the words of group g - 1 unchanged. Group
            // 15 is the last, so nothing is begun after g = 12.
            if (g >= 1 && g <= 12) previous = _mm_sha256msg1_epu32(previous, current);
        }
        abef = _mm_add_epi32(abef, savedAbef);
        cdgh = _mm_add_epi32(cdgh, savedCdgh);
    }

    // Undoes the lane order, so that state again holds a to h in sequence.
    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}

bool hasShaExtensions() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    const bool ssse3 = (c & (1u << 9)) != 0;
    const bool sse41 = (c & (1u << 19)) != 0;
    // This call overwrites c, so the two bits from leaf 1 are taken first.
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    const bool sha = (b & (1u << 29)) != 0;
    return ssse3 && sse41 && sha;
}

} // namespace

Sha256Compress acceleratedSha256Compress() { return hasShaExtensions() ? compressShaExtensions : nullptr; }

} // namespace dm::builder

#else

namespace dm::builder {

Sha256Compress acceleratedSha256Compress() { return nullptr; }

} // namespace dm::builder

#endif
