#pragma once
// The lists the tile accelerator leaves in video RAM, read the way the
// chip's ISP reads them: a region array entry per tile names up to five
// object lists (opaque, opaque modifier, translucent, translucent modifier,
// punch-through); each object list holds triangle strips (a 6-bit mask of
// the strip's triangles), triangle arrays and quad arrays pointing into the
// parameters at PARAM_BASE, and links to the next block; the parameters are
// the ISP/TSP instruction word, the TSP word and texture control word (twice
// for a polygon with two volumes), then the vertices. All of it is read on
// the 32-bit path.
#include "dreamcast/pvr/render_log.hpp"
#include "dreamcast/pvr/render_registers.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dm::dreamcast {

class VideoRam;

/// The words that say how a polygon is drawn; set 1 is the one a modifier
/// volume switches the polygon's pixels to.
struct PolygonWords {
    std::uint32_t isp = 0;
    std::uint32_t tsp[2] = {0, 0};
    std::uint32_t tcw[2] = {0, 0};
    bool shadow = false;     ///< modifier volumes act on it
    bool twoVolumes = false; ///< set 1 has its own parameters (else it is set 0 scaled)
};

struct Vertex {
    float x = 0, y = 0, z = 0; ///< z is 1/w
    float u[2] = {0, 0}, v[2] = {0, 0};
    std::uint32_t base[2] = {0, 0}, offset[2] = {0, 0}; ///< packed ARGB
};

struct Triangle {
    PolygonWords words;
    Vertex v[3];
    bool odd = false; ///< an odd triangle of a strip: its winding is the other way round
    /// Where its polygon's parameters start (32-bit path), and which of the
    /// polygon's triangles it is: the same in every tile the polygon is listed in.
    std::uint32_t source = 0;
    unsigned inPolygon = 0;
};

/// A region array entry.
struct Region {
    unsigned tileX = 0, tileY = 0; ///< in tiles of 32 pixels
    bool last = false, zKeep = false, preSort = false, noWriteOut = false;
    /// Object list pointers (32-bit path offsets), or kEmpty.
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
    enum List : unsigned { Opaque, OpaqueModifier, Translucent, TranslucentModifier, PunchThrough, kLists };
    std::uint32_t lists[kLists] = {kEmpty, kEmpty, kEmpty, kEmpty, kEmpty};
};

/// ISP/TSP instruction word bits.
namespace isp_word {
inline constexpr unsigned depthMode(std::uint32_t w) { return w >> 29; }
inline constexpr unsigned cullMode(std::uint32_t w) { return (w >> 27) & 3u; }
inline constexpr bool zWriteDisable(std::uint32_t w) { return (w >> 26) & 1u; }
inline constexpr bool textured(std::uint32_t w) { return (w >> 25) & 1u; }
inline constexpr bool offset(std::uint32_t w) { return (w >> 24) & 1u; }
inline constexpr bool gouraud(std::uint32_t w) { return (w >> 23) & 1u; }
inline constexpr bool uv16(std::uint32_t w) { return (w >> 22) & 1u; }
} // namespace isp_word

class ObjectListReader {
public:
    /// The most entries one object list may have before it is taken for a loop.
    static constexpr unsigned kMostEntries = 1u << 16;
    /// The most triangles one object list may hand one tile.
    static constexpr std::size_t kMostTriangles = std::size_t{1} << 16;
    /// The most region array entries.
    static constexpr unsigned kMostRegions = 64u * 64u * 4u;

    ObjectListReader(const VideoRam& vram, RenderLog& log) : vram_(vram), log_(log) {}

    void begin(const RenderRegisters& registers);

    /// The region array entry `index` from REGION_BASE; false past video RAM.
    bool region(unsigned index, Region& out);
    /// Appends the triangles of the object list at `pointer`.
    void read(std::uint32_t pointer, std::vector<Triangle>& out);
    /// The polygon whose parameters start at `address` (32-bit path) with
    /// `skip` words per vertex past x, y and z: its words and first `count`
    /// vertices. False when they lie past video RAM.
    bool polygon(std::uint32_t address, unsigned skip, bool shadow, unsigned count, PolygonWords& words,
                 Vertex* vertices);

    std::uint32_t word(std::uint32_t offset32) const;

private:
    void strip(std::uint32_t entry, std::vector<Triangle>& out);
    void array(std::uint32_t entry, bool quads, std::vector<Triangle>& out);
    void readVertex(std::uint32_t address, const PolygonWords& words, unsigned skip, Vertex& v) const;

    const VideoRam& vram_;
    RenderLog& log_;
    std::uint32_t paramBase_ = 0;
    bool cheapShadow_ = false;
    bool sixWordRegions_ = false;
    std::uint32_t regionBase_ = 0;
};

} // namespace dm::dreamcast
