#pragma once
// Scenes built by hand in video RAM in the chip's own formats, as the tile
// accelerator leaves them: parameters at PARAM_BASE, object lists, a region
// array of 6-word entries, and a 64x64 framebuffer of 8888 ARGB pixels.
#include "dreamcast/pvr/render_registers.hpp"
#include "dreamcast/pvr/renderer.hpp"
#include "dreamcast/pvr/video_ram.hpp"
#include "dreamcast/pvr/vram.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace dm::dreamcast::test {

inline constexpr std::uint32_t kParamBase = 0x100000;
inline constexpr std::uint32_t kListsAt = 0x300000;
inline constexpr std::uint32_t kRegionsAt = 0x380000;
inline constexpr std::uint32_t kFramebuffer = 0x000000;
/// Textures, on the 64-bit path (the 32-bit path's 0x280000 onwards).
inline constexpr std::uint32_t kTextures64 = 0x500000;

/// ISP words: depth mode, culling, and the other bits.
inline constexpr std::uint32_t ispWord(unsigned depth, unsigned cull = 0, bool gouraud = true) {
    return (depth << 29) | (cull << 27) | (gouraud ? 1u << 23 : 0);
}
inline constexpr unsigned kGreater = 4, kAlways = 7;
/// A TSP word with blend factors, fog off and the vertex alpha used.
inline constexpr std::uint32_t tspWord(unsigned src, unsigned dst, unsigned fog = 2) {
    return (src << 29) | (dst << 26) | (fog << 22) | (1u << 20);
}
inline constexpr std::uint32_t kOpaqueTsp = tspWord(1, 0);
inline constexpr std::uint32_t kAlphaTsp = tspWord(4, 5);

struct V {
    float x, y, z;
    std::uint32_t argb;
};

class Scene {
public:
    enum List : unsigned { Opaque, OpaqueModifier, Translucent, TranslucentModifier, PunchThrough };

    Scene() : renderer(vram, [this](const std::string& line) { logged.push_back(line); }) {
        r.paramBase = kParamBase;
        r.regionBase = kRegionsAt;
        r.fbWCtrl = 6; // 8888 ARGB
        r.fbWLinestride = 64 * 4 / 8;
        r.fbWSof1 = kFramebuffer;
        r.fbXClip = 63u << 16;
        r.fbYClip = 63u << 16;
        r.fpuParamCfg = 1u << 21;
        r.scalerCtl = 0x400;
        r.ispBackgndD = std::bit_cast<std::uint32_t>(0.0f);
        background(0xFF000040);
        for (unsigned y = 0; y < 2; ++y)
            for (unsigned x = 0; x < 2; ++x) tiles.push_back({x, y});
    }

    void store(std::uint32_t offset32, std::uint32_t value) { vram.write32Path(offset32, 4, value); }
    std::uint32_t load(std::uint32_t offset32) const {
        std::uint32_t v;
        std::memcpy(&v, vram.bytes() + vram64From32(offset32 & kVramMask), 4);
        return v;
    }

    /// Appends words to the parameters; returns the first one's word offset from PARAM_BASE.
    std::uint32_t params(std::initializer_list<std::uint32_t> words) {
        const std::uint32_t at = paramWords_;
        for (std::uint32_t w : words) store(kParamBase + 4 * paramWords_++, w);
        return at;
    }
    /// A polygon with untextured vertices (x, y, 1/w, ARGB): skip 1.
    std::uint32_t polygon(std::uint32_t isp, std::uint32_t tsp, std::initializer_list<V> vertices,
                          std::uint32_t tcw = 0) {
        const std::uint32_t at = params({isp, tsp, tcw});
        for (const V& v : vertices)
            params({std::bit_cast<std::uint32_t>(v.x), std::bit_cast<std::uint32_t>(v.y),
                    std::bit_cast<std::uint32_t>(v.z), v.argb});
        return at;
    }
    /// A textured rectangle (vertices x, y, 1/w, u, v, ARGB: skip 3), the
    /// texture spanning it once.
    std::uint32_t texturedRect(std::uint32_t isp, std::uint32_t tsp, std::uint32_t tcw, float x0, float y0, float x1,
                               float y1, float z, std::uint32_t argb) {
        const std::uint32_t at = params({isp | (1u << 25), tsp, tcw});
        for (auto [x, y, u, v] : {std::array{x0, y0, 0.0f, 0.0f}, {x1, y0, 1.0f, 0.0f}, {x0, y1, 0.0f, 1.0f},
                                  {x1, y1, 1.0f, 1.0f}})
            params({std::bit_cast<std::uint32_t>(x), std::bit_cast<std::uint32_t>(y), std::bit_cast<std::uint32_t>(z),
                    std::bit_cast<std::uint32_t>(u), std::bit_cast<std::uint32_t>(v), argb});
        return at;
    }
    /// A rectangle as a strip of two triangles.
    std::uint32_t rect(std::uint32_t isp, std::uint32_t tsp, float x0, float y0, float x1, float y1, float z,
                       std::uint32_t argb) {
        return polygon(isp, tsp, {{x0, y0, z, argb}, {x1, y0, z, argb}, {x0, y1, z, argb}, {x1, y1, z, argb}});
    }
    /// Object list entries.
    static std::uint32_t strip(std::uint32_t param, unsigned mask = 0x30, unsigned skip = 1, bool shadow = false) {
        return (mask << 25) | (shadow ? 1u << 24 : 0) | (skip << 21) | param;
    }
    static std::uint32_t triangles(std::uint32_t param, unsigned count, unsigned skip = 1) {
        return 0x80000000u | ((count - 1) << 25) | (skip << 21) | param;
    }
    static std::uint32_t quads(std::uint32_t param, unsigned count, unsigned skip = 1) {
        return 0xA0000000u | ((count - 1) << 25) | (skip << 21) | param;
    }
    /// Sets list `list` of every tile to `entries`, ended.
    void list(List which, std::vector<std::uint32_t> entries, bool end = true) {
        const std::uint32_t at = kListsAt + 4 * listWords_;
        for (std::uint32_t e : entries) store(kListsAt + 4 * listWords_++, e);
        if (end) store(kListsAt + 4 * listWords_++, 0xF0000000u);
        lists_[which] = at;
    }
    void background(std::uint32_t argb, std::uint32_t tsp = kOpaqueTsp, bool shadow = false) {
        const std::uint32_t at = polygon(ispWord(kAlways), tsp, {{0, 0, 1, argb}, {64, 0, 1, argb}, {0, 64, 1, argb}});
        r.ispBackgndT = (at << 3) | (1u << 24) | (shadow ? 1u << 27 : 0);
    }

    struct Tile {
        unsigned x, y;
        std::uint32_t flags = 0; ///< bits 28-30 of the control word
    };
    void render() {
        writeRegions();
        renderer.render(r);
    }
    /// The region array: each tile of `tiles` names the lists set so far.
    void writeRegions() {
        std::uint32_t at = kRegionsAt;
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            const bool last = i + 1 == tiles.size();
            store(at, (last ? 1u << 31 : 0) | tiles[i].flags | (tiles[i].y << 8) | (tiles[i].x << 2));
            for (unsigned l = 0; l < 5; ++l) store(at + 4 * (l + 1), lists_[l] == 0 ? 0x80000000u : lists_[l]);
            at += 24;
        }
    }
    std::uint32_t pixel(unsigned x, unsigned y) const { return load(kFramebuffer + (y * 64 + x) * 4); }

    VideoRam vram;
    RenderRegisters r;
    std::vector<std::string> logged;
    Renderer renderer;
    std::vector<Tile> tiles;

private:
    std::uint32_t paramWords_ = 0;
    std::uint32_t listWords_ = 0;
    std::uint32_t lists_[5] = {0, 0, 0, 0, 0};
};

} // namespace dm::dreamcast::test
