// Console scenes drawn by a real Vulkan driver (lavapipe), read back and
// compared with what the software renderer's own rules give: its depth
// test, its blend, the punch-through alpha test, textures and the scale.
#include "dreamcast/pvr/fog.hpp"
#include "dreamcast/pvr/isp.hpp"
#include "dreamcast/pvr/scene.hpp"
#include "dreamcast/pvr/tsp.hpp"
#include "game/display_open.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <tuple>
#include <memory>

namespace dm::game {
namespace {

using dreamcast::Scene;
using dreamcast::SceneTriangle;

// Colours are 0xAARRGGBB with full alpha, while pictures are read back as 0x00RRGGBB, so expected
// values are masked with 0xFFFFFF before they are compared.
constexpr std::uint32_t kBackground = 0xFF000040u, kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u;
constexpr std::uint32_t kGouraud = 1u << 23, kTextured = 1u << 25;
constexpr std::uint32_t kUseAlpha = 1u << 20;

// The depth mode sits in bits 31-29, so ispWord(4) is 0x80800000. Texturing is left off, and cases
// that need it add kTextured.
constexpr std::uint32_t ispWord(unsigned depth) { return (depth << 29) | kGouraud; }
// Source factor in bits 31-29, destination factor in bits 28-26. The 2 in the fog field, bits
// 23-22, keeps table fog out of cases that do not test it. tspWord(1, 0), which is 0x20900000,
// makes the new colour simply replace the old one.
constexpr std::uint32_t tspWord(unsigned src, unsigned dst) { return (src << 29) | (dst << 26) | (2u << 22) | kUseAlpha; }

Scene emptyScene(unsigned width = 64, unsigned height = 48) {
    Scene s;
    s.width = width;
    s.height = height;
    s.background = kBackground;
    // Depth here is 1/w, so larger is nearer. This tiny value puts the background behind
    // everything the cases draw, the farthest of which is at 0.1.
    s.backgroundDepth = 0.0001f;
    return s;
}

/// A rectangle as two triangles, with texture coordinates spanning it once.
void rect(Scene& s, Scene::List list, std::uint32_t isp, std::uint32_t tsp, float x0, float y0, float x1, float y1,
          float z, std::uint32_t argb, std::uint32_t texture = dreamcast::kNoSceneTexture) {
    const float corners[4][4] = {{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x0, y1, 0, 1}, {x1, y1, 1, 1}};
    // The two triangles share the diagonal between corners 1 and 2 and wind the same way, so they
    // cover the rectangle without a gap.
    for (const std::array<int, 3>& order : {std::array{0, 1, 2}, std::array{1, 3, 2}}) {
        SceneTriangle& t = s.lists[list].emplace_back();
        t.words.isp = isp;
        // Both parameter sets get the same word, but only base[0] is coloured below. A case that
        // uses the second set must fill base[1] itself.
        t.words.tsp[0] = t.words.tsp[1] = tsp;
        t.texture = texture;
        for (int i = 0; i < 3; ++i) {
            const float* c = corners[order[i]];
            t.v[i].x = c[0];
            t.v[i].y = c[1];
            // One depth for all corners keeps the rectangle flat, so its depth test has the same
            // result at every pixel and its texture is not bent by perspective.
            t.v[i].z = z;
            t.v[i].u[0] = c[2];
            t.v[i].v[0] = c[3];
            t.v[i].base[0] = argb;
        }
    }
}

class DisplayScene : public ::testing::Test {
protected:
    void SetUp() override {
        DisplayOptions options;
        options.offScreen = true;
        display_ = openVulkanDisplay(options);
    }

    /// The scene drawn at `scale`, as 0x00RRGGBB.
    std::vector<std::uint32_t> draw(const Scene& s, int scale = 1) {
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and
        // cannot be used in a function that returns one.
        EXPECT_TRUE(display_->presentScene(s, scale));
        display_->shownSize(width_, height_);
        EXPECT_EQ(width_, static_cast<int>(s.width) * scale);
        EXPECT_EQ(height_, static_cast<int>(s.height) * scale);
        return display_->readBack();
    }
    // Relies on the width_ that the last draw() stored, so a picture must be looked at before
    // another is drawn at a different size. at(draw(s), x, y) works because the argument is
    // evaluated before the body runs.
    std::uint32_t at(const std::vector<std::uint32_t>& picture, int x, int y) const {
        return picture[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
    }

    std::unique_ptr<Display> display_;
    int width_ = 0, height_ = 0;
};

/// Each channel within `slack` of the other's.
bool near(std::uint32_t a, std::uint32_t b, int slack = 2) {
    // Blue, green and red are compared; the top byte is ignored. The difference is taken in int so
    // that it can go negative: 0x7F against 0x80 gives -1 and passes.
    for (unsigned shift : {0u, 8u, 16u}) {
        const int d = static_cast<int>((a >> shift) & 0xFFu) - static_cast<int>((b >> shift) & 0xFFu);
        if (d > slack || d < -slack) return false;
    }
    return true;
}

TEST_F(DisplayScene, RectangleCoversItsPixelsAtEveryScale) {
    for (int scale : {1, 2, 3}) {
        Scene s = emptyScene();
        rect(s, Scene::Opaque, ispWord(4), tspWord(1, 0), 10, 20, 40, 30, 0.5f, kRed);
        const auto picture = draw(s, scale);
        ASSERT_EQ(picture.size(), static_cast<std::size_t>(64 * 48 * scale * scale));
        const int n = scale;
        // Edges are half open: the left and top pixels belong to the rectangle, the right and
        // bottom coordinates do not. At scale 2 it fills x 20 to 79 and y 40 to 59, so (19, 50),
        // (80, 50) and (40, 60) must still be background.
        EXPECT_EQ(at(picture, 10 * n, 20 * n), kRed & 0xFFFFFFu) << scale;
        EXPECT_EQ(at(picture, 40 * n - 1, 30 * n - 1), kRed & 0xFFFFFFu) << scale;
        EXPECT_EQ(at(picture, 10 * n - 1, 25 * n), kBackground & 0xFFFFFFu) << scale;
        EXPECT_EQ(at(picture, 40 * n, 25 * n), kBackground & 0xFFFFFFu) << scale;
        EXPECT_EQ(at(picture, 20 * n, 30 * n), kBackground & 0xFFFFFFu) << scale;
    }
}

class DisplaySceneDepth : public DisplayScene, public ::testing::WithParamInterface<std::tuple<unsigned, float>> {};

// Red goes down first, then green over the same pixels with the mode under test. The expected
// winner comes from the software renderer's own depthPasses, so the two renderers cannot drift
// apart unnoticed.
TEST_P(DisplaySceneDepth, ComparesOneOverWAsTheSoftwareRendererDoes) {
    const auto [mode, z] = GetParam();
    Scene s = emptyScene();
    rect(s, Scene::Opaque, ispWord(7), tspWord(1, 0), 0, 0, 32, 32, 0.5f, kRed);
    rect(s, Scene::Opaque, ispWord(mode), tspWord(1, 0), 0, 0, 32, 32, z, kGreen);
    const auto picture = draw(s);
    const bool secondShows = dreamcast::depthPasses(mode, z, 0.5f);
    EXPECT_EQ(at(picture, 16, 16), (secondShows ? kGreen : kRed) & 0xFFFFFFu) << mode << " " << z;
}

// Modes 0 to 7 (the end of Range is excluded) with green farther than, level with and nearer than
// red: 24 cases. The equal depth tells strict comparisons from inclusive ones.
INSTANTIATE_TEST_SUITE_P(Modes, DisplaySceneDepth,
                         ::testing::Combine(::testing::Range(0u, 8u), ::testing::Values(0.25f, 0.5f, 0.75f)));

TEST_F(DisplayScene, TranslucentBlendsByTheTspFactors) {
    const std::uint32_t over = 0x80FF0000u;
    // Pairs of source and destination factors. With 4 and 5, source alpha and its inverse,
    // half-transparent red over 0x2060A0 comes out at about 0x903050.
    for (auto [src, dst] : {std::pair{4u, 5u}, {1u, 1u}, {2u, 0u}, {6u, 7u}, {0u, 3u}}) {
        Scene s = emptyScene();
        rect(s, Scene::Opaque, ispWord(7), tspWord(1, 0), 0, 0, 64, 48, 0.4f, 0xFF2060A0u);
        rect(s, Scene::Translucent, ispWord(4), tspWord(src, dst), 0, 0, 32, 32, 0.5f, over);
        const auto picture = draw(s);
        // The reference blends in integers and the driver may round differently, hence near()
        // instead of an exact match.
        const std::uint32_t expected = dreamcast::blendPixel(tspWord(src, dst), over, 0xFF2060A0u);
        EXPECT_TRUE(near(at(picture, 16, 16), expected & 0xFFFFFFu))
            << src << "," << dst << ": " << std::hex << at(picture, 16, 16) << " against " << expected;
    }
}

TEST_F(DisplayScene, TranslucentTrianglesBackToFront) {
    for (bool preSorted : {false, true}) {
        Scene s = emptyScene();
        s.preSorted = preSorted;
        // Listed nearest first: sorted, the far green goes under the near red.
        rect(s, Scene::Translucent, ispWord(7), tspWord(4, 5), 0, 0, 32, 32, 0.8f, 0x80FF0000u);
        // Mode 7 for both, so that the depth test rejects neither and only the drawing order
        // decides the colour.
        rect(s, Scene::Translucent, ispWord(7), tspWord(4, 5), 0, 0, 32, 32, 0.3f, 0x8000FF00u);
        const auto picture = draw(s);
        // The colour that is blended first ends up underneath. Sorted by depth the result is about
        // 0x804010; in the listed order, which preSorted keeps, it is about 0x408010, so the two
        // orders cannot be confused.
        const std::uint32_t first = preSorted ? 0x80FF0000u : 0x8000FF00u;
        const std::uint32_t second = preSorted ? 0x8000FF00u : 0x80FF0000u;
        const std::uint32_t expected = dreamcast::blendPixel(
            tspWord(4, 5), second, dreamcast::blendPixel(tspWord(4, 5), first, kBackground));
        EXPECT_TRUE(near(at(picture, 8, 8), expected & 0xFFFFFFu))
            << preSorted << ": " << std::hex << at(picture, 8, 8) << " against " << expected;
    }
}

TEST_F(DisplayScene, PunchThroughDrawsOnlyAlphaAtTheReference) {
    // One below, at and one above the reference: 0x3F is dropped, 0x40 already passes. What passes
    // is full red, because factors 1 and 0 do not weigh the colour by alpha.
    for (std::uint32_t alpha : {0x3Fu, 0x40u, 0x41u}) {
        Scene s = emptyScene();
        s.ptAlphaRef = 0x40;
        rect(s, Scene::PunchThrough, ispWord(4), tspWord(1, 0), 0, 0, 32, 32, 0.5f, (alpha << 24) | 0xFF0000u);
        const auto picture = draw(s);
        EXPECT_EQ(at(picture, 16, 16), (alpha >= 0x40 ? kRed : kBackground) & 0xFFFFFFu) << alpha;
    }
}

TEST_F(DisplayScene, TexturesAreSampledByTheShadingInstruction) {
    Scene s = emptyScene();
    // 2x2 texels: red, green / blue, transparent white.
    auto texels = std::make_shared<std::vector<std::uint32_t>>(
        std::vector<std::uint32_t>{0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x00FFFFFFu});
    s.textures.push_back({1, 1, 2, 2, texels});
    // Decal on the left, modulate by a grey base on the right (point sampled).
    rect(s, Scene::Opaque, ispWord(7) | kTextured, tspWord(1, 0), 0, 0, 32, 32, 0.5f, 0xFF808080u, 0);
    // Bit 6 selects modulate. Each texel is stretched over 16 by 16 pixels, so the points read
    // below, 4 and 20 pixels into a rectangle, lie well inside single texels.
    rect(s, Scene::Opaque, ispWord(7) | kTextured, tspWord(1, 0) | (1u << 6), 32, 0, 64, 32, 0.5f, 0xFF808080u, 0);
    const auto picture = draw(s);
    EXPECT_EQ(at(picture, 4, 4), 0xFF0000u);
    EXPECT_EQ(at(picture, 20, 4), 0x00FF00u);
    EXPECT_EQ(at(picture, 4, 20), 0x0000FFu);
    EXPECT_EQ(at(picture, 20, 20), 0xFFFFFFu); // opaque: the texel's alpha does not matter
    // Red times the base grey 0x80 is about half red; the white texel at (52, 20) gives the grey
    // itself.
    EXPECT_TRUE(near(at(picture, 36, 4), 0x800000u)) << std::hex << at(picture, 36, 4);
    EXPECT_TRUE(near(at(picture, 52, 20), 0x808080u)) << std::hex << at(picture, 52, 20);
    // A new version of the texture is uploaded again; the same one is not needed again.
    (*texels)[0] = 0xFF00FFFFu;
    // The scene shares the texel vector through its pointer, so the new colour is already there
    // and only the version has to change.
    s.textures[0].version = 2;
    EXPECT_EQ(at(draw(s), 4, 4), 0x00FFFFu);
}

TEST_F(DisplayScene, TableFogAndTheColourClamp) {
    std::array<std::uint32_t, 128> table{};
    // Each entry packs two neighbouring weights, entry 5 being 0x0A0B, so the whole table is an
    // even ramp from 0 to 255.
    for (std::uint32_t i = 0; i < table.size(); ++i) table[i] = ((2 * i) << 8) | (2 * i + 1);
    const std::uint32_t density = (0x80u << 8) | 2u; // 1.0 times 2 to the 2
    // Times the density of 4 these depths become 1.2, 2, 28 and 160, which spreads the lookups
    // over the table.
    for (float z : {0.3f, 0.5f, 7.0f, 40.0f}) {
        Scene s = emptyScene();
        s.fogTable = table;
        s.fogDensity = dreamcast::FogTable(density, table).density();
        s.fogColourTable = 0xFF0000FFu;
        // Built by hand because tspWord() would set the fog field to 2.
        const std::uint32_t tableFog = (1u << 29) | kUseAlpha; // fog bits 23-22 clear: by the table
        rect(s, Scene::Opaque, ispWord(7), tableFog, 0, 0, 32, 32, z, kRed);
        const auto picture = draw(s);
        const unsigned weight = dreamcast::FogTable(density, table).at(z);
        // Stretches 0..255 to 0..256, so that weight 255 leaves no red at all. Weight 128 gives k
        // = 129, red 126 and blue 128, or 0x7E0080.
        const unsigned k = weight + (weight >> 7);
        const std::uint32_t expected = (((255 * (256 - k)) >> 8) << 16) | ((255 * k) >> 8);
        EXPECT_TRUE(near(at(picture, 16, 16), expected)) << z << ": " << std::hex << at(picture, 16, 16) << " against "
                                                         << expected;
    }
    Scene s = emptyScene();
    s.clampMin = 0x00404040u;
    s.clampMax = 0xFFA0A0A0u;
    // Bit 21 turns the clamp on: red 0xFF comes down to 0xA0, while green and blue rise from 0 to
    // 0x40.
    rect(s, Scene::Opaque, ispWord(7), tspWord(1, 0) | (1u << 21), 0, 0, 32, 32, 0.5f, kRed);
    EXPECT_TRUE(near(at(draw(s), 16, 16), 0xA04040u));
}

/// A volume's face: a rectangle's two triangles at depth `z`, the second
/// ending the volume in `mode` when `last`.
void volumeFace(Scene& s, float x0, float y0, float x1, float y1, float z, unsigned mode) {
    const float corners[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
    for (const std::array<int, 3>& order : {std::array{0, 1, 2}, std::array{1, 3, 2}}) {
        dreamcast::SceneVolumeTriangle& face = s.opaqueVolumes.emplace_back();
        for (int i = 0; i < 3; ++i) {
            face.x[i] = corners[order[i]][0];
            face.y[i] = corners[order[i]][1];
            face.z[i] = z;
        }
    }
    // Only the second triangle carries the mode. With 0 the volume stays open and the next face
    // joins it; 1 or 2 closes it, so the last face of a volume must pass one of these.
    s.opaqueVolumes.back().mode = mode;
}

TEST_F(DisplayScene, ModifierVolumesShadowWhatTheyEncloseOrWhatTheyDoNot) {
    for (unsigned mode : {1u, 2u}) {
        for (bool twoVolumes : {false, true}) {
            Scene s = emptyScene();
            s.shadowScale = 0x40;
            rect(s, Scene::Opaque, ispWord(7), tspWord(1, 0), 0, 0, 64, 48, 0.5f, kRed);
            for (SceneTriangle& t : s.lists[Scene::Opaque]) {
                t.words.shadow = true;
                t.words.twoVolumes = twoVolumes;
                // The second parameter set is green, so a pixel that switches to it is easily told
                // from one that is merely darkened.
                for (auto& v : t.v) v.base[1] = kGreen;
            }
            // A box over the left half: its front face in front of the
            // rectangle, its back face behind it; a face over the right half
            // lies behind the rectangle and encloses nothing.
            volumeFace(s, 0, 0, 32, 48, 0.9f, 0);
            volumeFace(s, 0, 0, 32, 48, 0.1f, 0);
            volumeFace(s, 32, 0, 64, 48, 0.2f, mode);
            const auto picture = draw(s);
            // Triangles with two parameter sets change to the second set where the volume applies;
            // others keep their colour, scaled by 0x40, about a quarter.
            const std::uint32_t shadowed = twoVolumes ? kGreen : dreamcast::scaleIntensity(kRed, s.shadowScale);
            // Mode 1 applies the volume to what it encloses, mode 2 to everything else, so the two
            // halves swap their expected colours.
            const std::uint32_t inside = mode == 1 ? shadowed : kRed, outside = mode == 1 ? kRed : shadowed;
            EXPECT_TRUE(near(at(picture, 16, 24), inside & 0xFFFFFFu))
                << mode << twoVolumes << ": " << std::hex << at(picture, 16, 24);
            EXPECT_TRUE(near(at(picture, 48, 24), outside & 0xFFFFFFu))
                << mode << twoVolumes << ": " << std::hex << at(picture, 48, 24);
        }
    }
}

TEST_F(DisplayScene, ModifierVolumesLeaveAloneWhatIsNotShadowed) {
    Scene s = emptyScene();
    s.shadowScale = 0x40;
    rect(s, Scene::Opaque, ispWord(7), tspWord(1, 0), 0, 0, 64, 48, 0.5f, kRed); // its shadow bit clear
    // A single face in front of the rectangle, closed at once by mode 1, would shadow every pixel
    // if the triangles had their shadow bit set.
    volumeFace(s, 0, 0, 64, 48, 0.9f, 1);
    EXPECT_EQ(at(draw(s), 16, 24), kRed & 0xFFFFFFu);
}

} // namespace
} // namespace dm::game
