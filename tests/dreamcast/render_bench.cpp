// How long the software renderer takes over a frame like KOS's pvrmark:
// thousands of flat opaque triangles of random size (up to 128 pixels
// across) over a 640x480 screen, binned into per-tile object lists as the
// tile accelerator does. Prints the time per frame; it asserts nothing
// about speed, which depends on the machine.
//
//     render_bench [TRIANGLES] [FRAMES]
#include "dreamcast/pvr/render_registers.hpp"
#include "dreamcast/pvr/renderer.hpp"
#include "dreamcast/pvr/video_ram.hpp"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace dm::dreamcast;

namespace {

// Builds one scene in video RAM, then times repeated renders of it. Builder.triangle appends a
// triangle's parameters and notes it in the tiles it may touch; finish then adds the background
// and writes the object lists and region array, so it must come once, after the last triangle.
// main places the triangles by a pseudo-random walk from a fixed seed, so runs with the same count
// draw the same scene. At 60 bytes a triangle, the parameters reach kLists after about 34,950
// triangles.
constexpr std::uint32_t kParamBase = 0x100000, kLists = 0x300000, kRegions = 0x500000;
constexpr unsigned kTilesX = 20, kTilesY = 15, kListWords = 1024;

struct Builder {
    VideoRam vram;
    std::uint32_t paramWords = 0;
    std::vector<std::vector<std::uint32_t>> tiles = std::vector<std::vector<std::uint32_t>>(kTilesX * kTilesY);

    void store(std::uint32_t at, std::uint32_t v) { vram.write32Path(at, 4, v); }
    // Returns a word index from kParamBase, not a byte address, which is the form the list entries
    // and the background register use.
    std::uint32_t param(std::uint32_t w) {
        store(kParamBase + 4 * paramWords, w);
        return paramWords++;
    }

    void triangle(float x0, float y0, float x1, float y1, float x2, float y2, std::uint32_t argb) {
        const std::uint32_t at = param((4u << 29) | (0u << 27)); // depth greater, not culled, flat
        param((1u << 29) | (2u << 22));
        param(0);
        for (auto [x, y] : {std::pair{x0, y0}, {x1, y1}, {x2, y2}}) {
            param(std::bit_cast<std::uint32_t>(x));
            param(std::bit_cast<std::uint32_t>(y));
            param(std::bit_cast<std::uint32_t>(0.5f));
            param(argb);
        }
        // Bins by bounding box, so a tile may list a triangle that misses it. Spanning x 30 to 70
        // gives columns 0 to 2. Clamping keeps the indices in range, and a triangle wholly off to
        // the right or below gets an empty loop.
        const int tx0 = std::max(0, static_cast<int>(std::min({x0, x1, x2})) / 32);
        const int tx1 = std::min<int>(kTilesX - 1, static_cast<int>(std::max({x0, x1, x2})) / 32);
        const int ty0 = std::max(0, static_cast<int>(std::min({y0, y1, y2})) / 32);
        const int ty1 = std::min<int>(kTilesY - 1, static_cast<int>(std::max({y0, y1, y2})) / 32);
        for (int ty = ty0; ty <= ty1; ++ty)
            for (int tx = tx0; tx <= tx1; ++tx) tiles[ty * kTilesX + tx].push_back((0x20u << 25) | (1u << 21) | at);
    }

    void finish() {
        // The background, then the region array: one entry per tile.
        const std::uint32_t bg = param(7u << 29);
        param(1u << 29 | (2u << 22));
        param(0);
        for (int i = 0; i < 3; ++i)
            for (std::uint32_t w : {0u, 0u, std::bit_cast<std::uint32_t>(0.1f), 0xFF000000u}) param(w);
        (void)bg;
        for (unsigned t = 0; t < tiles.size(); ++t) {
            const std::uint32_t list = kLists + t * kListWords * 4;
            unsigned n = 0;
            // Keeps one slot free for the end mark, so a tile takes at most 1023 triangles and the
            // rest are left out.
            for (std::uint32_t e : tiles[t])
                if (n + 1 < kListWords) store(list + 4 * n++, e);
            store(list + 4 * n, 0xF0000000u);
            const std::uint32_t region = kRegions + t * 24;
            const unsigned x = t % kTilesX, y = t / kTilesX;
            store(region, (t + 1 == tiles.size() ? 1u << 31 : 0) | (y << 8) | (x << 2));
            store(region + 4, list);
            // The four remaining lists of the 6-word entry are marked empty.
            for (unsigned l = 2; l < 6; ++l) store(region + 4 * l, 0x80000000u);
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 30;
    Builder b;
    std::uint32_t seed = 0xdeadbeefu;
    // Masking stands in for a modulo, so range must be a power of two.
    auto next = [&](unsigned range) {
        seed = seed * 1164525u + 1013904223u;
        return static_cast<int>(seed & (range - 1));
    };
    int x = next(1024), y = next(512);
    for (int i = 0; i < count; ++i) {
        x = (x + next(128) - 64) & 1023;
        // Unlike the mask on x, % keeps the sign: 10 - 64 leaves y at -54, above the screen.
        y = (y + next(128) - 64) % 511;
        const float size = static_cast<float>(next(64) + 1);
        const std::uint32_t c = static_cast<std::uint32_t>(next(256));
        const float fx = static_cast<float>(x), fy = static_cast<float>(y);
        b.triangle(fx - size, fy + size, fx - size, fy - size, fx + size, fy + size, 0xFF000000u | c * 0x010101u);
    }
    b.finish();
    RenderRegisters r;
    r.paramBase = kParamBase;
    r.regionBase = kRegions;
    r.fbWCtrl = 1;
    // Counted in 8-byte units: 640 pixels of 2 bytes make 160.
    r.fbWLinestride = 640 * 2 / 8;
    r.fbXClip = 639u << 16;
    r.fbYClip = 479u << 16;
    r.fpuParamCfg = 1u << 21;
    // The background is the last thing written: 3 header words and 3 vertices of 4 words, so it
    // starts 15 words before the end.
    r.ispBackgndT = (b.paramWords - 15) << 3 | (1u << 24);
    r.ispBackgndD = std::bit_cast<std::uint32_t>(0.1f);
    Renderer renderer(b.vram, [](const std::string& line) { std::printf("%s\n", line.c_str()); });
    // An untimed first render, so one-time costs stay out of the average.
    renderer.render(r);
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) renderer.render(r);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // The average needs FRAMES above 0; atoi turns text that is not a number into 0.
    std::printf("%d triangles (%llu set up per frame over %llu tiles): %.2f ms a frame\n", count,
                static_cast<unsigned long long>(renderer.counts().triangles),
                static_cast<unsigned long long>(renderer.counts().tiles), ms / frames);
    return 0;
}
