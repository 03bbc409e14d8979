#pragma once
// What the tile accelerator takes in and what it leaves in video RAM.
//
// Input: 32-byte parameters (64 for some), each opened by a parameter
// control word (PCW):
//   31-29 type: 0 end of list, 1 user tile clip, 2 object list set,
//         4 polygon or modifier volume header, 5 sprite header, 7 vertex
//   28    end of strip (vertices)
//   26-24 list: 0 opaque, 1 opaque modifier volume, 2 translucent,
//         3 translucent modifier volume, 4 punch-through
//   23    group control valid; 17-16 user clip mode (2 inside, 3 outside)
//   7     shadow (affected by modifier volumes); 6 two volumes (on a
//         modifier volume header: the volume's last polygon follows)
//   5-4   colour type: 0 packed ARGB, 1 floats, 2 intensity with a new face
//         colour, 3 intensity with the previous face colour
//   3 textured, 2 offset colour, 1 gouraud, 0 16-bit UV
//
// Output, all addresses on the 32-bit path of video RAM:
//
// ISP/TSP parameters, from TA_ISP_BASE upwards (TA_ISP_CURRENT is the next
// free byte). A polygon's block:
//   ISP/TSP word (bits 25-22 replaced by the PCW's texture, offset, gouraud
//   and 16-bit UV bits; offset and 16-bit UV cleared when untextured),
//   TSP word, texture control word, [second TSP word, second TCW],
//   then its vertices, each x, y, z (floats) and one word set:
//   [u, v | u<<16|v (16-bit UV)] if textured, base colour (packed ARGB),
//   [offset colour (packed ARGB)] if textured with offset,
//   and for two-volume polygons a second word set just after the first.
// Colours in floats or intensities are packed here (intensity times the
// face colour's RGB, the face colour's alpha), so the words are always the
// ISP word's packed forms (a float channel clamped to [0, 1] times 255,
// the fraction dropped). `skip` is the size of one word set (1 to 4; 0 for
// modifier volumes).
//
// A strip of one triangle is binned as a triangle array (consecutive ones
// join an array entry where they share a tile, as far as 16), any longer
// triangle strip gets a block per run of up to 6 triangles (8 vertices):
// a longer strip continues in a new block with the context words again and
// the last two vertices repeated (an even number of triangles per block,
// so every block starts with the strip's winding). A sprite is a block of
// 4 vertices in the order sent (A, B, C, D; D's z, u, v from the plane of
// A, B, C), its base and offset colours the header's, 16-bit UV when
// textured. A modifier volume triangle is ISP/TSP word (the header's, its
// bits 31-29 the volume instruction: 0 inside the volume, 1 or 2 its last
// polygon for an inclusion or exclusion volume), two zero words, then
// three vertices of x, y, z (skip 0).
//
// Object lists, from TA_OL_BASE: blocks of 8, 16 or 32 words (TA_ALLOC_CTRL
// per list). The first block of list L for tile (x, y) lies at
//   TA_OL_BASE + sum over the lists k < L of blockBytes(k) * tiles
//              + (y * width + x) * blockBytes(L)
// (width, height from TA_GLOB_TILE_CLIP, tiles = width * height), further
// blocks come from TA_NEXT_OPB (TA_NEXT_OPB_INIT at the list init; the
// register reads the address in 32-bit words) upwards,
// or downwards with TA_ALLOC_CTRL bit 20 (upwards a block must end by
// TA_OL_LIMIT; once none is left the TA bins nothing more until the next
// list init). A block's last word is kept for a link. Entries:
//   triangle strip  bit 31 = 0; 30-25 mask of its triangles in the tile
//                   (bit 30 the first); 24 shadow; 23-21 skip;
//                   20-0 (parameter address - (TA_ISP_BASE & 0xF00000)) / 4,
//                   which the renderer adds to PARAM_BASE
//   triangle array  31-29 = 100; 28-25 triangles - 1; 24-0 as a strip's
//   quad array      31-29 = 101; 28-25 quads - 1; 24-0 as a strip's
//   link            31-29 = 111, 28 = 0; 23-2 the next block's address
//   end of list     0xF0000000
// Every tile's list of every list with blocks ends with an end-of-list
// entry (written at the list init and after each entry added). Array
// entries hold blocks of one size back to back (context + vertices each).
// The shadow bit means, with FPU_SHAD_SCALE bit 8 clear, that the block
// has two context and vertex word sets; with bit 8 set (cheap shadow), one.
#include <cstdint>

namespace dm::dreamcast::ta {

enum class ParameterType : std::uint32_t {
    EndOfList = 0,
    UserTileClip = 1,
    ObjectListSet = 2,
    PolygonOrModifier = 4,
    Sprite = 5,
    Vertex = 7,
};

enum class ListType : std::uint32_t {
    Opaque = 0,
    OpaqueModifier = 1,
    Translucent = 2,
    TranslucentModifier = 3,
    PunchThrough = 4,
};
inline constexpr unsigned kListTypes = 5;

enum class ColourType : std::uint32_t { Packed = 0, Floating = 1, IntensityNew = 2, IntensityPrevious = 3 };

/// The parameter control word's fields.
struct Pcw {
    std::uint32_t word;

    constexpr ParameterType type() const { return static_cast<ParameterType>(word >> 29); }
    constexpr bool endOfStrip() const { return (word >> 28) & 1u; }
    constexpr std::uint32_t list() const { return (word >> 24) & 7u; }
    constexpr bool groupValid() const { return (word >> 23) & 1u; }
    constexpr std::uint32_t userClip() const { return (word >> 16) & 3u; }
    constexpr bool shadow() const { return (word >> 7) & 1u; }
    constexpr bool volume() const { return (word >> 6) & 1u; }
    constexpr ColourType colour() const { return static_cast<ColourType>((word >> 4) & 3u); }
    constexpr bool textured() const { return (word >> 3) & 1u; }
    constexpr bool offset() const { return (word >> 2) & 1u; }
    constexpr bool gouraud() const { return (word >> 1) & 1u; }
    constexpr bool uv16() const { return word & 1u; }
};

constexpr bool isModifierList(std::uint32_t list) {
    return list == static_cast<std::uint32_t>(ListType::OpaqueModifier) ||
           list == static_cast<std::uint32_t>(ListType::TranslucentModifier);
}

/// The vertex parameter type (0 to 14) a polygon header's PCW sets. Floats
/// with two volumes, which the chip does not have, go as intensities with
/// the previous face colours.
constexpr int vertexType(Pcw pcw) {
    const auto colour = static_cast<unsigned>(pcw.colour());
    const bool intensity = colour >= 2;
    if (!pcw.textured()) {
        if (!pcw.volume()) return intensity ? 2 : static_cast<int>(colour);
        return colour == 0 ? 9 : 10;
    }
    const int uv = pcw.uv16() ? 1 : 0;
    if (!pcw.volume()) return (intensity ? 7 : colour == 1 ? 5 : 3) + uv;
    return (colour == 0 ? 11 : 13) + uv;
}

/// Whether vertices of this type take 64 bytes.
constexpr bool longVertex(int type) { return type == 5 || type == 6 || type >= 11; }

/// Whether a polygon header takes 64 bytes: intensity with a new face
/// colour and either an offset face colour or a second volume's.
constexpr bool longPolygonHeader(Pcw pcw) {
    if (pcw.colour() != ColourType::IntensityNew) return false;
    return pcw.volume() || (pcw.textured() && pcw.offset());
}

/// Object list entries.
inline constexpr std::uint32_t kEndOfList = 0xF0000000u;
inline constexpr std::uint32_t kLinkTag = 0xE0000000u;
inline constexpr std::uint32_t kTriangleArrayTag = 0x80000000u;
inline constexpr std::uint32_t kQuadArrayTag = 0xA0000000u;
inline constexpr std::uint32_t kParamOffsetMask = 0x001FFFFFu;

constexpr std::uint32_t linkEntry(std::uint32_t address) { return kLinkTag | (address & 0x00FFFFFCu); }
/// The common low bits of a strip or array entry.
constexpr std::uint32_t entryTail(bool shadow, std::uint32_t skip, std::uint32_t paramWord) {
    return (shadow ? 1u << 24 : 0u) | ((skip & 7u) << 21) | (paramWord & kParamOffsetMask);
}
constexpr std::uint32_t stripEntry(std::uint32_t mask, std::uint32_t tail) { return ((mask & 0x3Fu) << 25) | tail; }
constexpr std::uint32_t arrayEntry(std::uint32_t tag, std::uint32_t count, std::uint32_t tail) {
    return tag | (((count - 1) & 0xFu) << 25) | tail;
}

/// The ISP/TSP word's bits the PCW overrides.
inline constexpr std::uint32_t kIspPcwBits = 0x03C00000u;
inline constexpr unsigned kIspPcwShift = 22;

/// FPU_SHAD_SCALE bit 8: modifier volumes scale intensity (cheap shadow)
/// instead of choosing between two parameter sets.
inline constexpr std::uint32_t kCheapShadowBit = 1u << 8;

} // namespace dm::dreamcast::ta
