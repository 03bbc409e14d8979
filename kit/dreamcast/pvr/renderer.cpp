#include "dreamcast/pvr/renderer.hpp"

#include "dreamcast/pvr/framebuffer_writer.hpp"
#include "dreamcast/pvr/isp.hpp"
#include "dreamcast/pvr/render_lists.hpp"
#include "dreamcast/pvr/texture.hpp"
#include "dreamcast/pvr/tsp.hpp"
#include "dreamcast/pvr/video_ram.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <unordered_map>
#include <vector>

namespace dm::dreamcast {
namespace {

constexpr std::uint32_t kTagNone = 0xFFFFFFFFu;
constexpr std::uint32_t kTagBackground = 0xFFFFFFFEu;
/// Translucent layers the sorter holds for one tile, and for one pixel.
constexpr unsigned kMostFragments = kTilePixels * 16;
constexpr unsigned kMostLayers = 64;

float samplePointOf(int v) { return static_cast<float>(v) + kSampleOffset; }

} // namespace

struct Renderer::State {
    State(VideoRam& vram, std::function<void(const std::string&)> logLine)
        : vram(vram), log(std::move(logLine)), reader(vram, log), writer(vram, log), textures(vram) {
        textures.setLog([this](const std::string& line) { log.once(RenderFault::TexturePastVram, line); });
    }

    VideoRam& vram;
    RenderLog log;
    ObjectListReader reader;
    FramebufferWriter writer;
    TextureCache textures;
    TextureRegisters textureRegisters;
    std::unordered_map<std::uint64_t, const Texture*> texturesThisRender;
    Counts counts;

    // The tile's buffers.
    std::array<float, kTilePixels> depth{};
    std::array<std::uint32_t, kTilePixels> tag{};
    std::array<std::uint32_t, kTilePixels> primary{};
    std::array<std::uint32_t, kTilePixels> secondary{};

    // Reused from tile to tile, so that nothing is allocated once they have grown.
    std::vector<Triangle> triangles;
    std::vector<TriangleSetup> opaque;
    std::vector<TriangleSetup> translucent;
    std::vector<VolumeTriangle> opaqueVolumes, translucentVolumes;
    std::array<std::uint32_t, kTilePixels> firstFragment{};
    std::vector<float> fragmentDepth = std::vector<float>(kMostFragments);
    std::vector<std::uint32_t> fragmentPolygon = std::vector<std::uint32_t>(kMostFragments);
    std::vector<std::uint32_t> fragmentNext = std::vector<std::uint32_t>(kMostFragments);

    // The render's settings.
    const RenderRegisters* registers = nullptr;
    float cullValue = 0;
    float backgroundDepth = 0;
    bool backgroundValid = false;
    Triangle backgroundTriangle;
    TriangleSetup background;
    bool backgroundReady = false; ///< set up for the tile
    bool preSortAll = false;

    void render(const RenderRegisters& r);
    bool setup(const Triangle& t, int ox, int oy, bool background, TriangleSetup& s);
    const Texture* texture(std::uint32_t tcw, std::uint32_t tsp);
    void drawRegion(const Region& region, const TspContext& tsp);
    void drawOpaque(std::uint32_t list, int ox, int oy);
    void drawPunchThrough(std::uint32_t list, int ox, int oy, const TspContext& tsp);
    void readVolumes(std::uint32_t list, int ox, int oy, std::vector<VolumeTriangle>& out);
    void resolveOpaque(const TspContext& tsp);
    void drawTranslucent(std::uint32_t list, int ox, int oy, bool preSort, const TspContext& tsp);
    /// A pixel's colour, of the parameter set the modifier volumes pick,
    /// and that set's TSP word (its blend factors).
    struct Shaded {
        std::uint32_t colour;
        std::uint32_t tsp;
    };
    Shaded colourOf(const TriangleSetup& s, int x, int y, float z, const std::vector<VolumeTriangle>& volumes,
                    const TspContext& tsp) const;
    void blendInto(std::uint32_t index, std::uint32_t colour, std::uint32_t tspWord);
};

Renderer::Renderer(VideoRam& vram, std::function<void(const std::string&)> log)
    : state_(std::make_unique<State>(vram, std::move(log))) {}

Renderer::~Renderer() = default;

Renderer::Counts Renderer::counts() const { return state_->counts; }

void Renderer::render(const RenderRegisters& registers) { state_->render(registers); }

void Renderer::State::render(const RenderRegisters& r) {
    registers = &r;
    counts = {};
    reader.begin(r);
    writer.begin(r);
    textureRegisters = {r.textControl, r.palRamCtrl, r.palette.data()};
    textures.beginRender();
    texturesThisRender.clear();
    const TspContext tsp(r, &textures);
    cullValue = std::bit_cast<float>(r.fpuCullVal);
    backgroundDepth = std::bit_cast<float>(r.ispBackgndD);
    preSortAll = r.ispFeedCfg & 1u;
    // The background plane: a polygon of three vertices whose parameters
    // ISP_BACKGND_T names (bits 23-3 a word offset from PARAM_BASE, 26-24
    // the skip, 27 the shadow bit), at the depth ISP_BACKGND_D holds.
    const std::uint32_t t = r.ispBackgndT;
    const std::uint32_t address = (r.paramBase & 0x00F00000u) + ((t >> 3) & 0x1FFFFFu) * 4;
    backgroundValid = reader.polygon(address, (t >> 24) & 7u, (t >> 27) & 1u, 3, backgroundTriangle.words,
                                     backgroundTriangle.v);

    for (unsigned index = 0; index < ObjectListReader::kMostRegions; ++index) {
        Region region;
        if (!reader.region(index, region)) return;
        drawRegion(region, tsp);
        if (region.last) return;
    }
    log.once(RenderFault::RegionArrayTooLong, "the region array has no last region; its first 16384 entries drawn");
}

/// Sets a triangle up for the tile and finds the textures its sets name.
bool Renderer::State::setup(const Triangle& t, int ox, int oy, bool isBackground, TriangleSetup& s) {
    if (!setupTriangle(t, ox, oy, cullValue, isBackground, s)) return false;
    ++counts.triangles;
    for (unsigned set = 0; set < 2; ++set) {
        const std::uint32_t tsp = s.words.tsp[set];
        s.constant[set] = s.flat && !isp_word::textured(s.words.isp) && tsp_word::fog(tsp) == FogNone &&
                          !tsp_word::colourClamp(tsp);
        if (s.constant[set])
            s.constantColour[set] = s.flatBase[set] | (tsp_word::useAlpha(tsp) ? 0u : 0xFF000000u);
    }
    if (isp_word::textured(s.words.isp)) {
        s.texture[0] = texture(s.words.tcw[0], s.words.tsp[0]);
        s.texture[1] = s.words.twoVolumes ? texture(s.words.tcw[1], s.words.tsp[1]) : s.texture[0];
    }
    return true;
}

// A texture is looked up once a render: the tiles this render writes may
// lie over textures it samples (a framebuffer drawn as a texture), and
// those are not decoded again for every tile.
const Texture* Renderer::State::texture(std::uint32_t tcw, std::uint32_t tsp) {
    const std::uint64_t key = (std::uint64_t{tcw} << 32) | tsp;
    const auto found = texturesThisRender.find(key);
    if (found != texturesThisRender.end()) return found->second;
    const Texture* t = &textures.get(tcw, tsp, textureRegisters);
    texturesThisRender.emplace(key, t);
    return t;
}

void Renderer::State::drawRegion(const Region& region, const TspContext& tsp) {
    ++counts.tiles;
    const int ox = static_cast<int>(region.tileX) * kTileSide, oy = static_cast<int>(region.tileY) * kTileSide;
    if (region.zKeep) {
        tag.fill(kTagNone);
    } else {
        depth.fill(backgroundDepth);
        tag.fill(kTagBackground);
        backgroundReady = backgroundValid && setup(backgroundTriangle, ox, oy, true, background);
    }
    opaque.clear();
    drawOpaque(region.lists[Region::Opaque], ox, oy);
    readVolumes(region.lists[Region::OpaqueModifier], ox, oy, opaqueVolumes);
    resolveOpaque(tsp);
    drawPunchThrough(region.lists[Region::PunchThrough], ox, oy, tsp);
    readVolumes(region.lists[Region::TranslucentModifier], ox, oy, translucentVolumes);
    drawTranslucent(region.lists[Region::Translucent], ox, oy, region.preSort || preSortAll, tsp);
    if (!region.noWriteOut) writer.writeTile(region.tileX, region.tileY, primary.data());
}

void Renderer::State::drawOpaque(std::uint32_t list, int ox, int oy) {
    triangles.clear();
    reader.read(list, triangles);
    for (const Triangle& t : triangles) {
        TriangleSetup& s = opaque.emplace_back();
        if (!setup(t, ox, oy, false, s)) {
            opaque.pop_back();
            continue;
        }
        depthAndTag(s, isp_word::depthMode(s.words.isp), depth.data(), tag.data(),
                    static_cast<std::uint32_t>(opaque.size() - 1), !isp_word::zWriteDisable(s.words.isp));
    }
}

// Punch-through polygons come after the opaque ones are shaded, in list
// order: a pixel that passes the depth test (always "greater or equal",
// whatever the ISP word says: KOS's bump map example lays its bricks at
// the depth of the bump map below) and then the alpha test (alpha at least
// PT_ALPHA_REF) is blended into the tile by the polygon's factors
// (KOS's bump map example multiplies the bricks by the bump intensity
// drawn below them) and writes its depth.
void Renderer::State::drawPunchThrough(std::uint32_t list, int ox, int oy, const TspContext& tsp) {
    triangles.clear();
    reader.read(list, triangles);
    const std::uint32_t reference = registers->ptAlphaRef & 0xFFu;
    TriangleSetup s;
    for (const Triangle& t : triangles) {
        if (!setup(t, ox, oy, false, s)) continue;
        const bool write = !isp_word::zWriteDisable(s.words.isp);
        rasterize(s, [&](int i, int x, int y, float z) {
            if (!(z >= depth[i])) return;
            const Shaded shaded = colourOf(s, x, y, z, opaqueVolumes, tsp);
            if ((shaded.colour >> 24) < reference) return;
            if (write) depth[i] = z;
            blendInto(static_cast<std::uint32_t>(i), shaded.colour, shaded.tsp);
        });
    }
}

void Renderer::State::readVolumes(std::uint32_t list, int ox, int oy, std::vector<VolumeTriangle>& out) {
    out.clear();
    triangles.clear();
    reader.read(list, triangles);
    for (Triangle& t : triangles) {
        VolumeTriangle& v = out.emplace_back();
        v.mode = isp_word::depthMode(t.words.isp);
        t.words.isp &= ~(3u << 27); // a volume's faces are never culled
        t.words.isp |= 1u << 23;    // nor flat: only their depth matters
        v.covers = setupTriangle(t, ox, oy, 0.0f, false, v.setup);
    }
}

/// Whether the pixel at (x, y) with depth z lies in the shadow the volumes
/// cast: a volume encloses it when an odd number of its faces lie in front;
/// an inclusion volume shadows what it encloses, an exclusion volume what
/// it does not.
static bool shadowedByVolumes(const std::vector<VolumeTriangle>& volumes, int x, int y, float z) {
    const float px = samplePointOf(x), py = samplePointOf(y);
    bool inside = false, shadow = false;
    for (const VolumeTriangle& v : volumes) {
        if (v.covers && v.setup.covers(px, py) && v.setup.invW.at(px, py) > z) inside = !inside;
        if (v.mode == 1 || v.mode == 2) {
            shadow = shadow || (v.mode == 1 ? inside : !inside);
            inside = false;
        }
    }
    return shadow;
}

Renderer::State::Shaded Renderer::State::colourOf(const TriangleSetup& s, int x, int y, float z,
                                                  const std::vector<VolumeTriangle>& volumes,
                                                  const TspContext& tsp) const {
    const bool inShadow = s.words.shadow && !volumes.empty() && shadowedByVolumes(volumes, x, y, z);
    if (inShadow && !s.words.twoVolumes)
        return {scaleIntensity(shadePixel(tsp, s, 0, samplePointOf(x), samplePointOf(y)), registers->fpuShadScale),
                s.words.tsp[0]};
    const unsigned set = inShadow ? 1 : 0;
    return {shadePixel(tsp, s, set, samplePointOf(x), samplePointOf(y)), s.words.tsp[set]};
}

void Renderer::State::resolveOpaque(const TspContext& tsp) {
    for (int i = 0; i < kTilePixels; ++i) {
        const std::uint32_t id = tag[i];
        if (id == kTagNone) continue;
        const int x = i % kTileSide, y = i / kTileSide;
        if (id == kTagBackground) {
            primary[i] = backgroundReady ? colourOf(background, x, y, depth[i], opaqueVolumes, tsp).colour : 0;
        } else {
            primary[i] = colourOf(opaque[id], x, y, depth[i], opaqueVolumes, tsp).colour;
        }
    }
}

// TSP word bit 25 takes the source colour from the secondary accumulation
// buffer instead of the polygon; bit 24 blends into (and with) the
// secondary buffer instead of the primary one.
void Renderer::State::blendInto(std::uint32_t index, std::uint32_t colour, std::uint32_t tspWord) {
    const std::uint32_t src = tsp_word::srcSelect(tspWord) ? secondary[index] : colour;
    std::uint32_t& dst = tsp_word::dstSelect(tspWord) ? secondary[index] : primary[index];
    dst = blendPixel(tspWord, src, dst);
}

void Renderer::State::drawTranslucent(std::uint32_t list, int ox, int oy, bool preSort, const TspContext& tsp) {
    triangles.clear();
    reader.read(list, triangles);
    if (triangles.empty()) return;
    translucent.clear();
    for (const Triangle& t : triangles) {
        TriangleSetup& s = translucent.emplace_back();
        if (!setup(t, ox, oy, false, s)) translucent.pop_back();
    }
    if (preSort) {
        // In list order, each with its own depth test, as opaque polygons are.
        for (const TriangleSetup& s : translucent) {
            const unsigned mode = isp_word::depthMode(s.words.isp);
            const bool write = !isp_word::zWriteDisable(s.words.isp);
            rasterize(s, [&](int i, int x, int y, float z) {
                if (!depthPasses(mode, z, depth[i])) return;
                if (write) depth[i] = z;
                const Shaded shaded = colourOf(s, x, y, z, translucentVolumes, tsp);
                blendInto(static_cast<std::uint32_t>(i), shaded.colour, shaded.tsp);
            });
        }
        return;
    }
    // Sorted per pixel: every layer in front of the opaque depth is kept,
    // then each pixel's layers are blended from the farthest (least 1/w) to
    // the nearest, layers at one depth in list order.
    firstFragment.fill(kTagNone);
    std::uint32_t used = 0;
    for (std::uint32_t id = 0; id < translucent.size(); ++id) {
        rasterize(translucent[id], [&](int i, int, int, float z) {
            if (!(z >= depth[i])) return;
            if (used == kMostFragments) {
                log.once(RenderFault::TooManyFragments, "a tile has more translucent layers than the sorter holds");
                return;
            }
            fragmentDepth[used] = z;
            fragmentPolygon[used] = id;
            fragmentNext[used] = firstFragment[i];
            firstFragment[i] = used++;
        });
    }
    if (used == 0) return;
    struct Layer {
        float z;
        std::uint32_t polygon;
    };
    Layer layers[kMostLayers];
    for (int i = 0; i < kTilePixels; ++i) {
        unsigned count = 0;
        for (std::uint32_t f = firstFragment[i]; f != kTagNone && count < kMostLayers; f = fragmentNext[f])
            layers[count++] = {fragmentDepth[f], fragmentPolygon[f]};
        if (count == 0) continue;
        // The list holds them newest first; an insertion sort by depth, then polygon order.
        for (unsigned a = 1; a < count; ++a) {
            const Layer l = layers[a];
            unsigned b = a;
            for (; b > 0 && (layers[b - 1].z > l.z || (layers[b - 1].z == l.z && layers[b - 1].polygon > l.polygon));
                 --b)
                layers[b] = layers[b - 1];
            layers[b] = l;
        }
        const int x = i % kTileSide, y = i / kTileSide;
        for (unsigned k = 0; k < count; ++k) {
            const TriangleSetup& s = translucent[layers[k].polygon];
            const Shaded shaded = colourOf(s, x, y, layers[k].z, translucentVolumes, tsp);
            blendInto(static_cast<std::uint32_t>(i), shaded.colour, shaded.tsp);
        }
    }
}

} // namespace dm::dreamcast
