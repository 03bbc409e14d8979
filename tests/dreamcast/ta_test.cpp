// The tile accelerator, fed as KallistiOS feeds it (pvr.h's headers:
// PVR_CMD_POLYHDR 0x80840000, vertices 0xE0000000 and 0xF0000000 at a
// strip's end, sprites 0xA0000000, modifier volumes 0x80000000, an all-zero
// end of list; pvr_buffers.c's layout of the first object pointer blocks),
// checked by the words it leaves in video RAM on the 32-bit path, the
// registers it answers and the events it raises.
#include "dreamcast/holly/system_asic.hpp"
#include "dreamcast/pvr/pvr_core.hpp"
#include "dreamcast/pvr/ta.hpp"
#include "dreamcast/pvr/ta_fifo.hpp"
#include "dreamcast/pvr/video_ram.hpp"
#include "dreamcast/sh4/dmac.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace dm::dreamcast {
namespace {

using ta::ListType;

constexpr std::uint32_t kIspBase = 0x000000u;
constexpr std::uint32_t kIspLimit = 0x010000u;
constexpr std::uint32_t kOlBase = 0x020000u;
constexpr std::uint32_t kNextOpbInit = 0x030000u;
constexpr std::uint32_t kOlLimit = 0x040000u;
/// Opaque 16-word blocks, translucent 8-word blocks, the others none.
constexpr std::uint32_t kAllocCtrl = (2u << 0) | (1u << 8);
/// 3 x 2 tiles.
constexpr std::uint32_t kTileClip = (1u << 16) | 2u;

constexpr std::uint32_t kPolygon = 0x80840000u; // PVR_CMD_POLYHDR
constexpr std::uint32_t kVertex = 0xE0000000u;
constexpr std::uint32_t kLastVertex = 0xF0000000u;
constexpr std::uint32_t kGouraud = 1u << 1;
constexpr std::uint32_t kTextured = 1u << 3;
constexpr std::uint32_t kOffset = 1u << 2;
constexpr std::uint32_t kUv16 = 1u << 0;
constexpr std::uint32_t kTranslucent = 2u << 24;

std::uint32_t f(float value) { return std::bit_cast<std::uint32_t>(value); }

class TaTest : public ::testing::Test {
protected:
    TaTest()
        : dmac(bus), asic(dmac), pvr(scheduler, asic, {}),
          ta(vram, scheduler, asic, pvr, [this](const std::string& line) { logged.push_back(line); }),
          fifo(vram, asic, ta) {
        pvr.attach(ta);
        setRegister(TileAccelerator::kIspBase, kIspBase);
        setRegister(TileAccelerator::kIspLimit, kIspLimit);
        setRegister(TileAccelerator::kOlBase, kOlBase);
        setRegister(TileAccelerator::kOlLimit, kOlLimit);
        setRegister(TileAccelerator::kNextOpbInit, kNextOpbInit);
        setRegister(TileAccelerator::kAllocCtrl, kAllocCtrl);
        setRegister(TileAccelerator::kGlobalTileClip, kTileClip);
    }

    void setRegister(std::uint32_t offset, std::uint32_t value) { pvr.write(PvrCore::kBase + offset, 4, value); }
    std::uint32_t reg(std::uint32_t offset) { return pvr.read(PvrCore::kBase + offset, 4); }
    void init() { setRegister(TileAccelerator::kListInit, 0x80000000u); }

    /// Sends one parameter through the FIFO, padded to 32 or 64 bytes.
    void send(std::initializer_list<std::uint32_t> words, unsigned size = 8) {
        std::vector<std::uint32_t> all(words);
        all.resize(size, 0);
        for (std::size_t i = 0; i < all.size(); ++i) fifo.write(0x10000000u + 4 * (i & 7), 4, all[i]);
    }
    void header(std::uint32_t pcw, std::uint32_t isp = 0x90000000u, std::uint32_t tsp = 0x20800440u,
                std::uint32_t tcw = 0) {
        send({pcw, isp, tsp, tcw});
    }
    void vertex(float x, float y, bool last = false, std::uint32_t colour = 0xFF112233u) {
        send({last ? kLastVertex : kVertex, f(x), f(y), f(0.5f), 0, 0, colour, 0});
    }
    void endList() { send({0}); }
    /// A strip of two triangles near (x, y): 3 + 4 * 4 words of parameters.
    void strip(float x, float y) {
        vertex(x, y);
        vertex(x + 2, y);
        vertex(x, y + 2);
        vertex(x + 2, y + 2, true);
    }
    static constexpr std::uint32_t kStripWords = 3 + 4 * 4;

    std::uint32_t word(std::uint32_t offset32) { return vram.read(0x05000000u + offset32, 4); }
    std::vector<std::uint32_t> words(std::uint32_t offset32, unsigned count) {
        std::vector<std::uint32_t> out;
        for (unsigned i = 0; i < count; ++i) out.push_back(word(offset32 + 4 * i));
        return out;
    }
    /// Tile (x, y)'s first opaque and translucent blocks (3 x 2 tiles).
    static std::uint32_t opaqueBlock(int x, int y) { return kOlBase + (y * 3 + x) * 64; }
    static std::uint32_t translucentBlock(int x, int y) { return kOlBase + 6 * 64 + (y * 3 + x) * 32; }

    std::uint32_t events() { return asic.read(SystemAsic::kBase + 0x100, 4); }
    void runFor(Cycles cycles) { scheduler.advanceTo(scheduler.now() + cycles); }

    zr::sh4::Sh4Bus bus;
    Dmac dmac;
    SystemAsic asic;
    Scheduler scheduler;
    VideoRam vram;
    PvrCore pvr;
    TileAccelerator ta;
    TaFifo fifo;
    std::vector<std::string> logged;
};

TEST_F(TaTest, ListInitLaysOutClosedFirstBlocksAndResetsTheCurrentAddresses) {
    vram.write(0x05000000u + opaqueBlock(2, 1), 4, 0x12345678u);
    init();
    EXPECT_EQ(reg(TileAccelerator::kIspCurrent), kIspBase);
    EXPECT_EQ(reg(TileAccelerator::kNextOpb), kNextOpbInit / 4); // TA_NEXT_OPB counts words
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(word(opaqueBlock(x, y)), ta::kEndOfList) << x << "," << y;
            EXPECT_EQ(word(translucentBlock(x, y)), ta::kEndOfList) << x << "," << y;
        }
    }
    // Nothing past the two lists' blocks.
    EXPECT_EQ(word(translucentBlock(2, 1) + 32), 0u);
}

TEST_F(TaTest, TriangleGoesToIspParametersAndItsTilesList) {
    init();
    header(kPolygon | kGouraud, 0x90000000u, 0x20800440u, 0);
    vertex(40, 4);
    vertex(60, 4);
    vertex(50, 20, true);
    // ISP/TSP word with the PCW's gouraud bit, TSP, TCW, then x, y, z, colour.
    EXPECT_EQ(words(kIspBase, 15),
              (std::vector<std::uint32_t>{0x90800000u, 0x20800440u, 0, f(40), f(4), f(0.5f), 0xFF112233u, f(60), f(4),
                                          f(0.5f), 0xFF112233u, f(50), f(20), f(0.5f), 0xFF112233u}));
    EXPECT_EQ(reg(TileAccelerator::kIspCurrent), kIspBase + 15 * 4);
    // Tile (1, 0): a triangle array entry, skip 1, at offset 0.
    EXPECT_EQ(word(opaqueBlock(1, 0)), ta::arrayEntry(ta::kTriangleArrayTag, 1, ta::entryTail(false, 1, 0)));
    EXPECT_EQ(word(opaqueBlock(1, 0) + 4), ta::kEndOfList);
    EXPECT_EQ(word(opaqueBlock(0, 0)), ta::kEndOfList);
    EXPECT_EQ(word(opaqueBlock(1, 1)), ta::kEndOfList);
}

// Entries count parameters from TA_ISP_BASE's 1 MiB step (PARAM_BASE's
// bits 23-20), and the pages written are counted for the texture cache.
TEST_F(TaTest, EntriesAddressParametersFromTheMegabyteStep) {
    setRegister(TileAccelerator::kIspBase, 0x100200u);
    setRegister(TileAccelerator::kIspLimit, 0x110000u);
    init();
    const std::uint32_t before = vram.pageVersion(vram64From32(0x100200u));
    header(kPolygon);
    strip(1, 1);
    EXPECT_EQ(word(opaqueBlock(0, 0)), ta::stripEntry(0x30, ta::entryTail(false, 1, 0x200u / 4)));
    EXPECT_EQ(word(0x100200u), 0x90000000u);
    EXPECT_GT(vram.pageVersion(vram64From32(0x100200u)), before);
    EXPECT_EQ(reg(TileAccelerator::kIspCurrent), 0x100200u + kStripWords * 4);
}

// A strip that the next header cuts short keeps its triangles.
TEST_F(TaTest, StripCutByAHeaderIsBinned) {
    init();
    header(kPolygon);
    vertex(1, 1);
    vertex(2, 1);
    vertex(1, 2);
    vertex(2, 2); // no end of strip
    header(kPolygon);
    EXPECT_EQ(word(opaqueBlock(0, 0)), ta::stripEntry(0x30, ta::entryTail(false, 1, 0)));
}

// One-triangle strips one after the other join one array entry in a tile
// both touch; a tile that saw only the second gets its own.
TEST_F(TaTest, ConsecutiveTrianglesShareAnArrayEntry) {
    init();
    header(kPolygon);
    vertex(40, 4);
    vertex(50, 4);
    vertex(40, 10, true);
    vertex(60, 4);
    vertex(70, 4);
    vertex(60, 10, true);
    EXPECT_EQ(word(opaqueBlock(1, 0)), ta::arrayEntry(ta::kTriangleArrayTag, 2, ta::entryTail(false, 1, 0)));
    EXPECT_EQ(word(opaqueBlock(2, 0)), ta::arrayEntry(ta::kTriangleArrayTag, 1, ta::entryTail(false, 1, 15)));
    EXPECT_EQ(word(opaqueBlock(1, 0) + 4), ta::kEndOfList);
    // A strip between them breaks the run.
    strip(40, 4);
    vertex(40, 4);
    vertex(50, 4);
    vertex(40, 10, true);
    EXPECT_EQ(word(opaqueBlock(1, 0) + 4) >> 31, 0u);
    EXPECT_EQ(word(opaqueBlock(1, 0) + 8),
              ta::arrayEntry(ta::kTriangleArrayTag, 1, ta::entryTail(false, 1, 30 + kStripWords)));
}

TEST_F(TaTest, EachListEndRaisesItsEventALittleLater) {
    struct Case {
        std::uint32_t list;
        HollyEvent event;
    };
    const Case cases[] = {{0, HollyEvent::OpaqueListDone},
                          {1, HollyEvent::OpaqueModifierListDone},
                          {2, HollyEvent::TranslucentListDone},
                          {3, HollyEvent::TranslucentModifierListDone},
                          {4, HollyEvent::PunchThroughListDone}};
    for (const Case& c : cases) {
        init();
        asic.write(SystemAsic::kBase + 0x100, 4, 0xFFFFFFFFu);
        header(kPolygon | (c.list << 24));
        endList();
        const std::uint32_t bit = 1u << static_cast<unsigned>(c.event);
        constexpr std::uint32_t kListEvents = 0x00200780u; // bits 7 to 10 and 21
        EXPECT_EQ(events() & kListEvents, 0u) << c.list;
        runFor(TileAccelerator::kListDoneCycles);
        EXPECT_EQ(events() & kListEvents, bit) << c.list;
        EXPECT_EQ(ta.listEnds(static_cast<ListType>(c.list)), 1u);
    }
    EXPECT_TRUE(logged.empty());
}

TEST_F(TaTest, OnlyTheFirstHeaderNamesTheList) {
    init();
    header(kPolygon | kTranslucent);
    header(kPolygon); // says opaque, but the translucent list is open
    vertex(4, 4);
    vertex(8, 4);
    vertex(4, 8, true);
    endList();
    EXPECT_NE(word(translucentBlock(0, 0)), ta::kEndOfList);
    EXPECT_EQ(word(opaqueBlock(0, 0)), ta::kEndOfList);
    header(kPolygon); // after the end: the opaque list
    vertex(4, 4);
    vertex(8, 4);
    vertex(4, 8, true);
    EXPECT_NE(word(opaqueBlock(0, 0)), ta::kEndOfList);
}

// A strip across two tiles: each tile's entry masks the triangles whose
// box touches it (bit 5 of the mask is the first triangle).
TEST_F(TaTest, StripMasksTheTrianglesTouchingEachTile) {
    init();
    header(kPolygon);
    vertex(2, 2);
    vertex(10, 2);
    vertex(2, 10);
    vertex(40, 10, true); // the second triangle reaches tile (1, 0)
    EXPECT_EQ(word(opaqueBlock(0, 0)), ta::stripEntry(0x30, ta::entryTail(false, 1, 0)));
    EXPECT_EQ(word(opaqueBlock(1, 0)), ta::stripEntry(0x10, ta::entryTail(false, 1, 0)));
    EXPECT_EQ(word(opaqueBlock(2, 0)), ta::kEndOfList);
}

// Past 6 triangles a strip goes on in a new block that repeats the context
// and the last two vertices, so both blocks start on the strip's winding.
TEST_F(TaTest, LongStripIsCutEverySixTriangles) {
    init();
    header(kPolygon);
    for (int i = 0; i < 10; ++i) vertex(static_cast<float>(i), static_cast<float>(i % 2), i == 9);
    constexpr std::uint32_t kVertexWords = 4;
    constexpr std::uint32_t kFirst = 3 + 8 * kVertexWords;
    EXPECT_EQ(word(opaqueBlock(0, 0)), ta::stripEntry(0x3F, ta::entryTail(false, 1, 0)));
    EXPECT_EQ(word(opaqueBlock(0, 0) + 4), ta::stripEntry(0x30, ta::entryTail(false, 1, kFirst)));
    EXPECT_EQ(word(opaqueBlock(0, 0) + 8), ta::kEndOfList);
    const std::uint32_t second = kIspBase + kFirst * 4;
    EXPECT_EQ(words(second, 3), words(kIspBase, 3));
    EXPECT_EQ(words(second + 12, 2 * kVertexWords), words(kIspBase + (3 + 6 * kVertexWords) * 4, 2 * kVertexWords));
    EXPECT_EQ(word(second + 12 + 2 * kVertexWords * 4), f(8)); // then the ninth vertex
    EXPECT_EQ(reg(TileAccelerator::kIspCurrent), second + (3 + 4 * kVertexWords) * 4);
}

// Vertex types 0 to 14: the words after x, y, z that each leaves, with
// colours packed (floats clamped, intensities times the face colour).
struct VertexCase {
    const char* name;
    std::uint32_t pcw;
    std::vector<std::uint32_t> header; ///< words 1 on
    std::vector<std::uint32_t> vertex; ///< words 4 on
    std::uint32_t skip;
    std::vector<std::uint32_t> expected; ///< the context words, then the vertex's words after z
};

class TaVertexTypes : public TaTest, public ::testing::WithParamInterface<VertexCase> {};

TEST_P(TaVertexTypes, LeaveTheirWordsPacked) {
    const VertexCase& c = GetParam();
    init();
    std::vector<std::uint32_t> h{c.pcw};
    h.insert(h.end(), c.header.begin(), c.header.end());
    const unsigned headerSize = h.size() > 8 ? 16 : 8;
    h.resize(headerSize, 0);
    for (std::size_t i = 0; i < h.size(); ++i) fifo.write(0x10000000u, 4, h[i]);
    std::vector<std::uint32_t> v{kLastVertex, f(1), f(2), f(3)};
    v.insert(v.end(), c.vertex.begin(), c.vertex.end());
    v.resize(v.size() > 8 ? 16 : 8, 0);
    for (int i = 0; i < 3; ++i) {
        v[0] = i == 2 ? kLastVertex : kVertex;
        v[1] = f(static_cast<float>(4 * i));
        for (std::uint32_t w : v) fifo.write(0x10000000u, 4, w);
    }
    const std::uint32_t context = (c.pcw & (1u << 6)) != 0 ? 5 : 3;
    std::vector<std::uint32_t> got = words(kIspBase, context);
    const std::vector<std::uint32_t> sets = words(kIspBase + (context + 3) * 4, c.expected.size() - context);
    got.insert(got.end(), sets.begin(), sets.end());
    EXPECT_EQ(got, c.expected) << c.name;
    const auto setWords = static_cast<std::uint32_t>(c.expected.size()) - context;
    EXPECT_EQ(reg(TileAccelerator::kIspCurrent), kIspBase + 4 * (context + 3 * (3 + setWords))) << c.name;
    EXPECT_EQ((word(opaqueBlock(0, 0)) >> 21) & 7u, c.skip) << c.name;
    EXPECT_TRUE(logged.empty()) << c.name;
}

constexpr std::uint32_t kIsp = 0x90000000u;
constexpr std::uint32_t kTsp = 0x20800440u;
constexpr std::uint32_t kTcw = 0x08001234u;
constexpr std::uint32_t kPacked = kPolygon;
constexpr std::uint32_t kFloats = kPolygon | (1u << 4);
constexpr std::uint32_t kIntensity = kPolygon | (2u << 4);
constexpr std::uint32_t kTwoVolumes = (1u << 6);

INSTANTIATE_TEST_SUITE_P(
    AllTypes, TaVertexTypes,
    ::testing::Values(
        VertexCase{"0 packed", kPacked, {kIsp, kTsp, 0}, {9, 9, 0xFF00FF00u, 9}, 1, {kIsp, kTsp, 0, 0xFF00FF00u}},
        VertexCase{"1 floats, clamped", kFloats, {kIsp, kTsp, 0}, {f(1.0f), f(2.0f), f(0.5f), f(-1.0f)}, 1,
                   {kIsp, kTsp, 0, 0xFFFF7F00u}},
        VertexCase{"2 intensity",
                   kIntensity,
                   {kIsp, kTsp, 0, f(0.5f), f(1.0f), f(0.5f), f(0.0f)},
                   {0, 0, f(0.5f), 0},
                   1,
                   {kIsp, kTsp, 0, 0x7F7F3F00u}},
        VertexCase{"3 textured packed",
                   kPacked | kTextured | kOffset,
                   {kIsp, kTsp, kTcw},
                   {f(0.25f), f(0.75f), 0xFF010203u, 0x00040506u},
                   4,
                   {kIsp | 0x03000000u, kTsp, kTcw, f(0.25f), f(0.75f), 0xFF010203u, 0x00040506u}},
        VertexCase{"4 textured 16-bit UV, no offset",
                   kPacked | kTextured | kUv16,
                   {kIsp, kTsp, kTcw},
                   {0x3E803F40u, 7, 0xFF010203u, 0x00040506u},
                   2,
                   {kIsp | 0x02400000u, kTsp, kTcw, 0x3E803F40u, 0xFF010203u}},
        VertexCase{"5 textured floats",
                   kFloats | kTextured | kOffset,
                   {kIsp, kTsp, kTcw},
                   {f(0.5f), f(0.25f), 0, 0, f(1), f(1), f(0), f(0), f(0), f(0), f(0), f(1)},
                   4,
                   {kIsp | 0x03000000u, kTsp, kTcw, f(0.5f), f(0.25f), 0xFFFF0000u, 0x000000FFu}},
        VertexCase{"6 textured floats 16-bit UV",
                   kFloats | kTextured | kUv16,
                   {kIsp, kTsp, kTcw},
                   {0x3F003E80u, 0, 0, 0, f(1), f(0), f(1), f(0), 0, 0, 0, 0},
                   2,
                   {kIsp | 0x02400000u, kTsp, kTcw, 0x3F003E80u, 0xFF00FF00u}},
        VertexCase{"7 textured intensity with offset face colour",
                   kIntensity | kTextured | kOffset,
                   {kIsp, kTsp, kTcw, 0, 0, 0, 0, f(1), f(1), f(1), f(1), f(1), f(0), f(1), f(0)},
                   {f(0.5f), f(0.5f), f(1.0f), f(0.5f)},
                   4,
                   {kIsp | 0x03000000u, kTsp, kTcw, f(0.5f), f(0.5f), 0xFFFFFFFFu, 0xFF007F00u}},
        VertexCase{"9 two volumes packed",
                   kPacked | kTwoVolumes,
                   {kIsp, kTsp, 0, kTsp + 1, 0},
                   {0xFF0000FFu, 0xFF00FF00u, 0, 0},
                   1,
                   {kIsp, kTsp, 0, kTsp + 1, 0, 0xFF0000FFu, 0xFF00FF00u}},
        VertexCase{"11 two volumes textured",
                   kPacked | kTwoVolumes | kTextured,
                   {kIsp, kTsp, kTcw, kTsp + 1, kTcw + 1},
                   {f(0.1f), f(0.2f), 0xFF000001u, 0, f(0.3f), f(0.4f), 0xFF000002u, 0, 0, 0, 0, 0},
                   3,
                   {kIsp | 0x02000000u, kTsp, kTcw, kTsp + 1, kTcw + 1, f(0.1f), f(0.2f), 0xFF000001u, f(0.3f),
                    f(0.4f), 0xFF000002u}},
        VertexCase{"13 two volumes textured intensity",
                   kIntensity | kTwoVolumes | kTextured,
                   {kIsp, kTsp, kTcw, kTsp + 1, kTcw + 1, 0, 0, f(1), f(1), f(0), f(0), f(1), f(0), f(0), f(1)},
                   {f(0.1f), f(0.2f), f(1), 0, f(0.3f), f(0.4f), f(1), 0, 0, 0, 0, 0},
                   3,
                   {kIsp | 0x02000000u, kTsp, kTcw, kTsp + 1, kTcw + 1, f(0.1f), f(0.2f), 0xFFFF0000u, f(0.3f),
                    f(0.4f), 0xFF0000FFu}}),
    [](const auto& info) { return "Type" + std::to_string(info.index); });

// Colour type 3 keeps the face colour the last type-2 header gave.
TEST_F(TaTest, IntensityWithThePreviousFaceColour) {
    init();
    send({kIntensity, kIsp, kTsp, 0, f(1.0f), f(1.0f), f(0.5f), f(0.25f)});
    send({kPolygon | (3u << 4), kIsp, kTsp, 0, f(0), f(0), f(0), f(0)}); // its words 4 to 7 are not a colour
    for (int i = 0; i < 3; ++i) {
        send({i == 2 ? kLastVertex : kVertex, f(static_cast<float>(i)), f(1), f(1), 0, 0, f(1.0f), 0});
    }
    EXPECT_EQ(word(kIspBase + 6 * 4), 0xFFFF7F3Fu);
    // Floats with two volumes, which the chip does not have, go the same way.
    const std::uint32_t next = reg(TileAccelerator::kIspCurrent);
    send({kFloats | kTwoVolumes, kIsp, kTsp, 0, kTsp, 0});
    for (int i = 0; i < 3; ++i) {
        send({i == 2 ? kLastVertex : kVertex, f(static_cast<float>(i)), f(1), f(1), f(1.0f), f(1.0f), 0, 0});
    }
    EXPECT_EQ(words(next + 8 * 4, 2), (std::vector<std::uint32_t>{0xFFFF7F3Fu, 0}));
    EXPECT_TRUE(logged.empty());
}

TEST_F(TaTest, ShadowBitWithCheapShadowKeepsOneSet) {
    setRegister(TileAccelerator::kShadowScale, 0x100u | 0x40u);
    init();
    header(kPolygon | (1u << 7));
    strip(1, 1);
    EXPECT_EQ(word(opaqueBlock(0, 0)), ta::stripEntry(0x30, ta::entryTail(true, 1, 0)));
    EXPECT_EQ(reg(TileAccelerator::kIspCurrent), kIspBase + kStripWords * 4);
    // Without cheap shadow the same polygon holds its one set twice.
    setRegister(TileAccelerator::kShadowScale, 0);
    init();
    header(kPolygon | (1u << 7));
    strip(1, 1);
    EXPECT_EQ(word(opaqueBlock(0, 0)), ta::stripEntry(0x30, ta::entryTail(true, 1, 0)));
    EXPECT_EQ(words(kIspBase, 10),
              (std::vector<std::uint32_t>{0x90000000u, 0x20800440u, 0, 0x20800440u, 0, f(1), f(1), f(0.5f),
                                          0xFF112233u, 0xFF112233u}));
}

// A tile's list outgrows its first block: the block's last word links to a
// block from TA_NEXT_OPB, taken upwards or downwards (TA_ALLOC_CTRL bit 20).
TEST_F(TaTest, FullBlocksLinkToNewOnesInEitherDirection) {
    for (const bool down : {false, true}) {
        setRegister(TileAccelerator::kAllocCtrl, (1u << 0) | (down ? 1u << 20 : 0u)); // 8-word blocks
        init();
        header(kPolygon);
        for (int i = 0; i < 9; ++i) strip(1, 1);
        const std::uint32_t first = kOlBase; // tile (0, 0)
        const std::uint32_t next = down ? kNextOpbInit - 32 : kNextOpbInit;
        for (int i = 0; i < 7; ++i) EXPECT_EQ(word(first + 4 * i) >> 31, 0u) << i;
        EXPECT_EQ(word(first + 28), ta::linkEntry(next)) << down;
        EXPECT_EQ(word(next) & ta::kParamOffsetMask, 7u * kStripWords);
        EXPECT_EQ(word(next + 4) & ta::kParamOffsetMask, 8u * kStripWords);
        EXPECT_EQ(word(next + 8), ta::kEndOfList);
        EXPECT_EQ(reg(TileAccelerator::kNextOpb), (down ? kNextOpbInit - 32 : kNextOpbInit + 32) / 4);
    }
    EXPECT_TRUE(logged.empty());
}

// Out of blocks the TA stops binning until the next list init.
TEST_F(TaTest, RunningOutOfBlocksStopsTheListsAndLogsOnce) {
    setRegister(TileAccelerator::kAllocCtrl, 1u);
    setRegister(TileAccelerator::kOlLimit, kNextOpbInit); // no room for more
    init();
    header(kPolygon);
    for (int i = 0; i < 20; ++i) strip(1, 1);
    strip(40, 1); // tile (1, 0) has room, but the TA has stopped binning
    endList();
    EXPECT_EQ(word(kOlBase + 28), ta::kEndOfList);
    EXPECT_EQ(word(kOlBase + 32), ta::kEndOfList);
    EXPECT_EQ(ta.faults(TileAccelerator::Fault::OutOfBlocks), 14u);
    ASSERT_EQ(logged.size(), 1u);
    runFor(TileAccelerator::kListDoneCycles);
    EXPECT_NE(events() & (1u << static_cast<unsigned>(HollyEvent::OpaqueListDone)), 0u);
}

TEST_F(TaTest, IspSpacePastTheLimitIsNotWritten) {
    setRegister(TileAccelerator::kIspLimit, kIspBase + (15 + 3 + 2) * 4);
    init();
    vram.write(0x05000000u + kIspBase + 18 * 4, 4, 0xDEADBEEFu);
    header(kPolygon);
    vertex(1, 1);
    vertex(2, 1);
    vertex(1, 2, true);
    vertex(1, 1); // the second strip's context fits, its vertex does not
    vertex(2, 1);
    vertex(1, 2, true);
    EXPECT_EQ(reg(TileAccelerator::kIspCurrent), kIspBase + 18 * 4);
    EXPECT_EQ(word(kIspBase + 18 * 4), 0xDEADBEEFu);
    EXPECT_EQ(word(opaqueBlock(0, 0) + 4), ta::kEndOfList);
    EXPECT_EQ(ta.faults(TileAccelerator::Fault::IspFull), 1u); // the strip is dropped whole
    EXPECT_EQ(logged.size(), 1u);
}

TEST_F(TaTest, BadParametersAreDroppedAndLoggedOncePerKind) {
    init();
    vertex(1, 1); // no header yet
    vertex(1, 1);
    send({0x60000000u}); // type 3
    send({0xC0000000u}); // type 6
    endList();           // no list open
    send({0x80000000u | (5u << 24)}); // a reserved list type
    vertex(1, 1);
    EXPECT_EQ(ta.faults(TileAccelerator::Fault::VertexWithoutHeader), 3u);
    EXPECT_EQ(ta.faults(TileAccelerator::Fault::UnknownParameter), 3u);
    EXPECT_EQ(ta.faults(TileAccelerator::Fault::EndWithoutList), 1u);
    EXPECT_EQ(logged.size(), 3u);
    // And the TA goes on: a good triangle after it all.
    header(kPolygon);
    vertex(1, 1);
    vertex(2, 1);
    vertex(1, 2, true);
    EXPECT_NE(word(opaqueBlock(0, 0)), ta::kEndOfList);
}

// Sprites go as quad arrays; a sprite following the last one in the same
// tile joins its entry. D's z lies on the plane of A, B and C.
TEST_F(TaTest, SpritesBecomeQuadArrays) {
    init();
    send({0xA0000000u | kTextured, kIsp, kTsp, kTcw, 0xFFAABBCCu, 0});
    const auto sprite = [this](float x0) {
        send({kLastVertex, f(x0), f(0), f(1.0f), f(x0 + 8), f(0), f(2.0f), f(x0 + 8), f(8), f(3.0f), f(x0), f(8), 0,
              0x00000000u, 0x3F800000u, 0x3F803F80u},
             16);
    };
    sprite(0);
    sprite(16);
    sprite(40);
    // Context, then A, B, C, D: x, y, z, 16-bit UV, base colour.
    constexpr std::uint32_t kWords = 3 + 4 * 5;
    EXPECT_EQ(words(kIspBase, 3), (std::vector<std::uint32_t>{kIsp | 0x02400000u, kTsp, kTcw}));
    EXPECT_EQ(words(kIspBase + (3 + 15) * 4, 5),
              (std::vector<std::uint32_t>{f(0), f(8), f(2.0f), 0x00003F80u, 0xFFAABBCCu}));
    EXPECT_EQ(word(opaqueBlock(0, 0)), ta::arrayEntry(ta::kQuadArrayTag, 2, ta::entryTail(false, 2, 0)));
    EXPECT_EQ(word(opaqueBlock(0, 0) + 4), ta::kEndOfList);
    EXPECT_EQ(word(opaqueBlock(1, 0)), ta::arrayEntry(ta::kQuadArrayTag, 1, ta::entryTail(false, 2, 2 * kWords)));
}

// A modifier volume's triangles go as triangle arrays, each with the
// header's ISP word; its last triangle reaches every tile the volume did.
TEST_F(TaTest, ModifierVolumeTrianglesAndTheirLastPolygon) {
    setRegister(TileAccelerator::kAllocCtrl, 2u << 4); // opaque modifier volumes only
    init();
    const auto triangle = [this](float x0) {
        send({kLastVertex, f(x0), f(0), f(1), f(x0 + 4), f(0), f(1), f(x0), f(4), f(1)}, 16);
    };
    send({0x80000000u | (1u << 24), 0x08000000u});
    triangle(0);
    triangle(40);
    send({0x80000000u | (1u << 24) | (1u << 6), 0x28000000u}); // include, last polygon
    triangle(2);
    endList();
    constexpr std::uint32_t kWords = 12;
    EXPECT_EQ(words(kIspBase, 6), (std::vector<std::uint32_t>{0x08000000u, 0, 0, f(0), f(0), f(1)}));
    EXPECT_EQ(word(kIspBase + 2 * kWords * 4), 0x28000000u);
    const std::uint32_t list = kOlBase; // tile (0, 0) of the one list
    EXPECT_EQ(word(list), ta::arrayEntry(ta::kTriangleArrayTag, 1, ta::entryTail(false, 0, 0)));
    EXPECT_EQ(word(list + 4), ta::arrayEntry(ta::kTriangleArrayTag, 1, ta::entryTail(false, 0, 2 * kWords)));
    EXPECT_EQ(word(list + 8), ta::kEndOfList);
    // Tile (1, 0) saw the second triangle, then the last one, which joins it.
    EXPECT_EQ(word(list + 64), ta::arrayEntry(ta::kTriangleArrayTag, 2, ta::entryTail(false, 0, kWords)));
    EXPECT_EQ(word(list + 2 * 64), ta::kEndOfList);
    runFor(TileAccelerator::kListDoneCycles);
    EXPECT_NE(events() & (1u << static_cast<unsigned>(HollyEvent::OpaqueModifierListDone)), 0u);
}

TEST_F(TaTest, UserClipKeepsObjectsInsideOrOutsideItsTiles) {
    struct Case {
        std::uint32_t mode;
        bool tile0, tile1;
    };
    for (const Case c : {Case{0, true, true}, Case{2, false, true}, Case{3, true, false}}) {
        init();
        send({0x20000000u, 0, 0, 0, 1, 0, 2, 1}); // tiles (1, 0) to (2, 1)
        header(kPolygon | (c.mode << 16));
        vertex(2, 2);
        vertex(50, 2);
        vertex(2, 10, true);
        EXPECT_EQ(word(opaqueBlock(0, 0)) != ta::kEndOfList, c.tile0) << c.mode;
        EXPECT_EQ(word(opaqueBlock(1, 0)) != ta::kEndOfList, c.tile1) << c.mode;
    }
}

TEST_F(TaTest, ObjectListSetPlacesTheProgramsEntry) {
    init();
    header(kPolygon);
    send({0x40000000u, 0x12345678u, 0, 0, 1, 0, 2, 0});
    EXPECT_EQ(word(opaqueBlock(0, 0)), ta::kEndOfList);
    EXPECT_EQ(word(opaqueBlock(1, 0)), 0x12345678u);
    EXPECT_EQ(word(opaqueBlock(2, 0)), 0x12345678u);
    EXPECT_EQ(word(opaqueBlock(1, 1)), ta::kEndOfList);
}

TEST_F(TaTest, ListContinueReopensEndedLists) {
    init();
    header(kPolygon);
    strip(1, 1);
    endList();
    setRegister(TileAccelerator::kListContinue, 0x80000000u);
    header(kPolygon);
    strip(1, 1);
    endList();
    EXPECT_EQ(word(opaqueBlock(0, 0) + 4) & ta::kParamOffsetMask, kStripWords);
    EXPECT_EQ(word(opaqueBlock(0, 0) + 8), ta::kEndOfList);
    EXPECT_EQ(ta.listEnds(ListType::Opaque), 2u);
}

// SOFTRESET's bit 0 drops a parameter half sent, so the next one is read
// from its first word.
TEST_F(TaTest, SoftResetRealignsTheFifo) {
    init();
    fifo.write(0x10000000u, 4, kPolygon);
    fifo.write(0x10000000u, 4, 0);
    setRegister(0x008, 1);
    setRegister(0x008, 0);
    header(kPolygon);
    strip(1, 1);
    EXPECT_EQ(word(opaqueBlock(0, 0)), ta::stripEntry(0x30, ta::entryTail(false, 1, 0)));
    EXPECT_TRUE(logged.empty());
}

// A render into a 1024 x 1024 texture: TA_GLOB_TILE_CLIP's 6-bit height.
TEST_F(TaTest, TallTileGridsKeepEveryRow) {
    setRegister(TileAccelerator::kGlobalTileClip, (31u << 16) | 31u);
    setRegister(TileAccelerator::kOlLimit, 0x080000u);
    init();
    header(kPolygon);
    strip(1000, 1000);
    const std::uint32_t lastTile = kOlBase + (31 * 32 + 31) * 64;
    EXPECT_EQ(word(lastTile), ta::stripEntry(0x30, ta::entryTail(false, 1, 0)));
    EXPECT_EQ(word(lastTile + 4), ta::kEndOfList);
}

// Offscreen, NaN and huge coordinates bin nowhere or to the edge tiles.
TEST_F(TaTest, CoordinatesOutsideTheTilesAreClampedOrDropped) {
    init();
    header(kPolygon);
    vertex(-100, -100);
    vertex(-50, -100);
    vertex(-100, -50, true);
    vertex(std::bit_cast<float>(0x7FC00000u), 1);
    vertex(2, 1);
    vertex(1, 2, true);
    vertex(1e30f, 1);
    vertex(-1e30f, 1);
    vertex(1, 1e30f, true);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(word(opaqueBlock(x, y)), ta::arrayEntry(ta::kTriangleArrayTag, 1, ta::entryTail(false, 1, 30)))
                << x << "," << y;
            EXPECT_EQ(word(opaqueBlock(x, y) + 4), ta::kEndOfList) << x << "," << y;
        }
    }
}

// pvr_dma.c's way: a list in main RAM sent by channel-2 DMA arrives whole.
TEST_F(TaTest, ListSentByChannel2DmaArrives) {
    bus.attach(&fifo);
    constexpr std::uint32_t kSource = 0x0C100000u;
    // A header, three vertices and the end of the list.
    const std::vector<std::uint32_t> list = {
        kPolygon,    0x90000000u, 0x20800440u, 0,       0, 0, 0,           0, //
        kVertex,     f(1),        f(1),        f(0.5f), 0, 0, 0xFF000001u, 0, //
        kVertex,     f(9),        f(1),        f(0.5f), 0, 0, 0xFF000002u, 0, //
        kLastVertex, f(1),        f(9),        f(0.5f), 0, 0, 0xFF000003u, 0, //
        0,           0,           0,           0,       0, 0, 0,           0};
    for (std::size_t i = 0; i < list.size(); ++i) bus.write32(kSource + 4 * static_cast<std::uint32_t>(i), list[i]);
    init();
    const auto bytes = static_cast<std::uint32_t>(list.size() * 4);
    dmac.write(Dmac::kBase + 0x20, 4, kSource);     // SAR2
    dmac.write(Dmac::kBase + 0x28, 4, bytes / 32);  // DMATCR2
    dmac.write(Dmac::kBase + 0x2C, 4, 0x000012C1u); // CHCR2
    dmac.write(Dmac::kBase + 0x40, 4, 0x00008201u); // DMAOR
    asic.write(SystemAsic::kBase + 0x00, 4, 0x10000000u); // C2DSTAT
    asic.write(SystemAsic::kBase + 0x04, 4, bytes);       // C2DLEN
    asic.write(SystemAsic::kBase + 0x08, 4, 1);           // C2DST
    EXPECT_EQ(ta.parameters(), 5u);
    EXPECT_EQ(word(kIspBase + 4 * 14), 0xFF000003u);
    EXPECT_EQ(word(opaqueBlock(0, 0)), ta::arrayEntry(ta::kTriangleArrayTag, 1, ta::entryTail(false, 1, 0)));
    runFor(TileAccelerator::kListDoneCycles);
    EXPECT_NE(events() & (1u << static_cast<unsigned>(HollyEvent::OpaqueListDone)), 0u);
}

} // namespace
} // namespace dm::dreamcast
