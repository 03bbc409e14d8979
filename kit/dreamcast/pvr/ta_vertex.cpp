/*
 * Turns the vertex and sprite parameters sent to the tile accelerator into the words it leaves in
 * video RAM. packVertex and packSprite copy positions as raw bits and leave the UV and colour
 * words to wordSet, which alone decides which of them a format has. Float and intensity colours
 * are first clamped and packed to ARGB bytes. Nothing is kept between calls, so the caller
 * supplies the format, the colours and an output buffer with room for format.words() per vertex.
 */
#include "dreamcast/pvr/ta_vertex.hpp"

#include "dreamcast/pvr/vram.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

namespace dm::dreamcast::ta {
namespace {

/// A float colour channel as the TA packs it: clamped to [0, 1], the
/// fraction of 255 dropped (0.5 gives 127).
std::uint32_t channel(float value) {
    // Written as a negated test so that a NaN gives 0 too; together with the next test it keeps
    // the cast within 0 to 255.
    if (!(value > 0.0f)) return 0;
    if (value >= 1.0f) return 255;
    return static_cast<std::uint32_t>(value * 255.0f);
}

std::uint32_t packArgb(float a, float r, float g, float b) {
    return (channel(a) << 24) | (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

std::uint32_t packFloats(const std::uint32_t* argb) {
    return packArgb(floatFromWord(argb[0]), floatFromWord(argb[1]), floatFromWord(argb[2]), floatFromWord(argb[3]));
}

/// An intensity times a face colour: the face's alpha, its RGB scaled.
std::uint32_t packIntensity(std::uint32_t intensityWord, const std::array<float, 4>& face) {
    const float i = floatFromWord(intensityWord);
    // Only the products are clamped, not the intensity: 2.0 times a face channel of 0.25 gives
    // 0.5, so 127.
    return packArgb(face[0], face[1] * i, face[2] * i, face[3] * i);
}

/// One word set; returns its size.
unsigned wordSet(const VertexFormat& format, std::uint32_t* out, std::uint32_t u, std::uint32_t v,
                 std::uint32_t base, std::uint32_t offset) {
    unsigned n = 0;
    if (format.textured) {
        out[n++] = u;
        // With 16-bit UV, u already holds both halves and v is dropped, so callers may pass 0 for
        // it.
        if (!format.uv16) out[n++] = v;
    }
    // A set has a base colour in every format, so the size returned is at least 1; packVertex
    // takes a size of 0 to mean no second set.
    out[n++] = base;
    if (format.offset) out[n++] = offset;
    return n;
}

/// The value at (x, y) on the plane through three points' values; a
/// degenerate triangle gives the parallelogram's fourth corner.
float onPlane(const float* x, const float* y, const float* f, float atX, float atY) {
    // The divisor for the slopes a along x and b along y. For A (0, 0), B (10, 0), C (10, 10) with
    // values 0, 1, 1 it is 100, a is 0.1 and b is 0, so D at (0, 10) gets 0.
    const float det = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    if (det == 0.0f || !std::isfinite(det)) return f[0] + f[2] - f[1];
    const float a = ((f[1] - f[0]) * (y[2] - y[0]) - (f[2] - f[0]) * (y[1] - y[0])) / det;
    const float b = ((f[2] - f[0]) * (x[1] - x[0]) - (f[1] - f[0]) * (x[2] - x[0])) / det;
    return f[0] + a * (atX - x[0]) + b * (atY - y[0]);
}

float uFrom16(std::uint32_t uv) { return floatFromWord(uv & 0xFFFF0000u); }
float vFrom16(std::uint32_t uv) { return floatFromWord(uv << 16); }
// A 16-bit UV is the upper half of a float, so packing cuts the low mantissa bits without
// rounding: 1.0 is 0x3F800000 and is kept as 0x3F80.
std::uint32_t uv16From(float u, float v) {
    return (std::bit_cast<std::uint32_t>(u) & 0xFFFF0000u) | (std::bit_cast<std::uint32_t>(v) >> 16);
}

} // namespace

std::array<float, 4> faceColour(const std::uint32_t* argb) {
    return {floatFromWord(argb[0]), floatFromWord(argb[1]), floatFromWord(argb[2]), floatFromWord(argb[3])};
}

// Types 9 to 14 carry a second volume's set in words 5 (untextured) or 8
// to 11; the others, kept with two sets, hold their one set twice. The
// offset intensities of types 7 and 8 scale the offset face colour, those
// of types 13 and 14 their volume's face colour.
void packVertex(int type, const std::uint32_t* w, const VertexFormat& f, const FaceColours& faces,
                std::uint32_t* out) {
    std::copy_n(w + 1, 3, out);
    std::uint32_t* set = out + 3;
    const auto& f0 = faces.base[0];
    const auto& f1 = faces.base[1];
    const auto& fo = faces.offset;
    std::array<std::uint32_t, 4> second{};
    unsigned n = 0;
    unsigned n1 = 0;
    switch (type) {
    case 0: n = wordSet(f, set, 0, 0, w[6], 0); break;
    case 1: n = wordSet(f, set, 0, 0, packFloats(w + 4), 0); break;
    case 2: n = wordSet(f, set, 0, 0, packIntensity(w[6], f0), 0); break;
    case 3: n = wordSet(f, set, w[4], w[5], w[6], w[7]); break;
    case 4: n = wordSet(f, set, w[4], 0, w[6], w[7]); break;
    // Types 5 and 6 read up to word 15 whether or not the format has an offset colour, so w must
    // hold the full 64 bytes.
    case 5: n = wordSet(f, set, w[4], w[5], packFloats(w + 8), packFloats(w + 12)); break;
    case 6: n = wordSet(f, set, w[4], 0, packFloats(w + 8), packFloats(w + 12)); break;
    case 7: n = wordSet(f, set, w[4], w[5], packIntensity(w[6], f0), packIntensity(w[7], fo)); break;
    case 8: n = wordSet(f, set, w[4], 0, packIntensity(w[6], f0), packIntensity(w[7], fo)); break;
    case 9:
        n = wordSet(f, set, 0, 0, w[4], 0);
        n1 = wordSet(f, second.data(), 0, 0, w[5], 0);
        break;
    case 10:
        n = wordSet(f, set, 0, 0, packIntensity(w[4], f0), 0);
        n1 = wordSet(f, second.data(), 0, 0, packIntensity(w[5], f1), 0);
        break;
    case 11:
    case 12:
        n = wordSet(f, set, w[4], w[5], w[6], w[7]);
        n1 = wordSet(f, second.data(), w[8], w[9], w[10], w[11]);
        break;
    default: // 13 and 14
        n = wordSet(f, set, w[4], w[5], packIntensity(w[6], f0), packIntensity(w[7], f0));
        n1 = wordSet(f, second.data(), w[8], w[9], packIntensity(w[10], f1), packIntensity(w[11], f1));
        break;
    }
    // When the format keeps one set, the second volume's words of types 9 to 14 are dropped here.
    if (!f.twoSets) return;
    if (n1 == 0) std::copy_n(set, n, set + n);
    else std::copy_n(second.data(), n1, set + n);
}

void packSprite(const std::uint32_t* w, const VertexFormat& format, std::uint32_t base, std::uint32_t offset,
                std::uint32_t* out) {
    const float x[4] = {floatFromWord(w[1]), floatFromWord(w[4]), floatFromWord(w[7]), floatFromWord(w[10])};
    const float y[4] = {floatFromWord(w[2]), floatFromWord(w[5]), floatFromWord(w[8]), floatFromWord(w[11])};
    const float z[3] = {floatFromWord(w[3]), floatFromWord(w[6]), floatFromWord(w[9])};
    const float u[3] = {uFrom16(w[13]), uFrom16(w[14]), uFrom16(w[15])};
    const float v[3] = {vFrom16(w[13]), vFrom16(w[14]), vFrom16(w[15])};
    const std::uint32_t uv[4] = {w[13], w[14], w[15],
                                 uv16From(onPlane(x, y, u, x[3], y[3]), onPlane(x, y, v, x[3], y[3]))};
    const std::uint32_t position[4][3] = {{w[1], w[2], w[3]},
                                          {w[4], w[5], w[6]},
                                          {w[7], w[8], w[9]},
                                          {w[10], w[11], std::bit_cast<std::uint32_t>(onPlane(x, y, z, x[3], y[3]))}};
    const std::uint32_t stride = format.words();
    for (unsigned i = 0; i < 4; ++i) {
        std::uint32_t* vertex = out + i * stride;
        std::copy_n(position[i], 3, vertex);
        // The UV goes in as one packed word with v as 0, so a textured sprite needs a format with
        // uv16 set.
        const unsigned n = wordSet(format, vertex + 3, uv[i], 0, base, offset);
        if (format.twoSets) std::copy_n(vertex + 3, n, vertex + 3 + n);
    }
}

} // namespace dm::dreamcast::ta
