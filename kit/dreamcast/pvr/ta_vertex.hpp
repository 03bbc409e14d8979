#pragma once
// A vertex as the tile accelerator leaves it in video RAM (the layout in
// ta_parameters.hpp): x, y, z, then one word set (or two) of UV, base and
// offset colour, the colours packed to ARGB8888 whatever form they came in.
#include <array>
#include <cstdint>

namespace dm::dreamcast::ta {

/// What a polygon's (or sprite's) vertices hold in video RAM.
struct VertexFormat {
    bool textured = false;
    bool offset = false;  ///< an offset colour (textured only)
    bool uv16 = false;    ///< u and v in one word (textured only)
    bool twoSets = false; ///< a second word set after the first
    /// Words in one set: the object pointers' skip.
    std::uint32_t skip() const { return (textured ? (uv16 ? 1u : 2u) : 0u) + 1u + (offset ? 1u : 0u); }
    /// Words in one vertex.
    std::uint32_t words() const { return 3 + skip() * (twoSets ? 2 : 1); }
};

/// The most words a vertex takes in video RAM.
inline constexpr unsigned kMostVertexWords = 11;

/// The face colours (A, R, G, B floats) intensity vertices scale: one base
/// colour per volume and an offset colour.
struct FaceColours {
    std::array<std::array<float, 4>, 2> base{};
    std::array<float, 4> offset{};
};

std::array<float, 4> faceColour(const std::uint32_t* argb);

/// Packs the vertex parameter `w` of vertex type `type` (0 to 14) into
/// `out` (format.words() words).
void packVertex(int type, const std::uint32_t* w, const VertexFormat& format, const FaceColours& faces,
                std::uint32_t* out);

/// Packs the sprite vertex parameter `w` (64 bytes: A, B, C's x, y, z,
/// D's x and y, then A, B, C's 16-bit UVs) into four vertices in `out`,
/// D's z, u and v taken from the plane through A, B and C; the colours are
/// the sprite header's.
void packSprite(const std::uint32_t* w, const VertexFormat& format, std::uint32_t base, std::uint32_t offset,
                std::uint32_t* out);

} // namespace dm::dreamcast::ta
