/*
 * Frames the words of the polygon FIFO into 32- or 64-byte parameters and turns them into stored
 * primitives and per-tile object list entries. Headers open a list and set the format, context
 * words and clip mode that later vertices rely on; vertices are written to reserved parameter
 * space, and their bounding boxes choose the tiles that get an entry. Strips gather in strip_
 * until a block fills or the strip ends, while a sprite or modifier triangle comes whole in one
 * parameter. listInit() must run first: until then the parameter limit is 0 and every reservation
 * fails.
 */
#include "dreamcast/pvr/ta.hpp"

#include "dreamcast/pvr/vram.hpp"

#include <algorithm>

namespace dm::dreamcast {
namespace {

using ta::ColourType;
using ta::ParameterType;
using ta::Pcw;
using ta::TileRect;

constexpr float kBinTileSide = 32.0f;
constexpr std::uint32_t kParamBaseMask = 0x00F00000u;
/// A triangle strip's block holds at most this many vertices (6 triangles).
constexpr unsigned kStripVertices = 8;

// Indexed by list type number, so the order must follow the numbers that Pcw::list() gives.
constexpr HollyEvent kListEvents[] = {HollyEvent::OpaqueListDone, HollyEvent::OpaqueModifierListDone,
                                      HollyEvent::TranslucentListDone, HollyEvent::TranslucentModifierListDone,
                                      HollyEvent::PunchThroughListDone};

// Indexed by Fault, so the lines must keep the enum's order.
constexpr const char* kFaultLines[] = {
    "tile accelerator: a vertex came with no polygon, sprite or modifier volume before it; dropped",
    "tile accelerator: a parameter of an unknown type; dropped",
    "tile accelerator: the ISP parameters reached TA_ISP_LIMIT; what follows is dropped",
    "tile accelerator: object pointer blocks ran out (TA_OL_LIMIT); no more objects are binned until the next list init",
    "tile accelerator: an end of list with no list open",
};

} // namespace

TileAccelerator::TileAccelerator(VideoRam& vram, Scheduler& scheduler, SystemAsic& asic,
                                 const RegisterFile& registers, std::function<void(const std::string&)> log)
    : vram_(vram), scheduler_(scheduler), asic_(asic), registers_(registers), log_(std::move(log)),
      lists_(vram, [this] { fault(Fault::OutOfBlocks); }) {
    // One scheduler event per list type, made once here; endList() only schedules them.
    for (unsigned list = 0; list < ta::kListTypes; ++list) {
        listDone_[list] = scheduler_.add([this, list] { asic_.raise(kListEvents[list]); });
    }
}

void TileAccelerator::fault(Fault kind) {
    // The count goes up on every fault, but only the step from 0 logs, so a stream of bad
    // parameters cannot flood the log.
    if (faults_[static_cast<unsigned>(kind)]++ == 0 && log_) log_(kFaultLines[static_cast<unsigned>(kind)]);
}

void TileAccelerator::listInit() {
    ta::ListLayout layout;
    layout.olBase = registers_.word(kOlBase);
    layout.olLimit = registers_.word(kOlLimit);
    layout.nextOpbInit = registers_.word(kNextOpbInit);
    layout.allocCtrl = registers_.word(kAllocCtrl);
    layout.tileClip = registers_.word(kGlobalTileClip);
    lists_.init(layout);
    ispBase_ = registers_.word(kIspBase) & kVramMask & ~3u;
    // The limit is exclusive and is capped at the size of video RAM, so reserve() cannot hand out
    // space past its end.
    ispLimit_ = std::min<std::uint32_t>(registers_.word(kIspLimit) & 0x00FFFFFCu, kVramSize);
    ispCurrent_ = ispBase_;
    list_ = -1;
    kind_ = Kind::None;
    count_ = 0;
    stripCount_ = 0;
    stripFull_ = stripDropped_ = false;
    volumeClosed_ = true;
}

void TileAccelerator::listContinue() {
    // The parameter position and the tiles' cursors stay, so new data follows the old. Strip state
    // may stay too: with no kind set, the next header's finishStrip() clears it without binning.
    list_ = -1;
    kind_ = Kind::None;
    count_ = 0;
}

/// Whether the 8 words so far open a 64-byte parameter.
bool TileAccelerator::wantsLong() const {
    // The length must be known after 8 words, from the first word and the state left by earlier
    // headers; a wrong answer would misread every parameter after this one.
    const Pcw pcw{words_[0]};
    switch (pcw.type()) {
    case ParameterType::PolygonOrModifier: {
        // An open list overrides the header's own list field, as in openList(); the two must agree
        // or the length would not fit the handler chosen.
        const std::uint32_t list = list_ >= 0 ? static_cast<std::uint32_t>(list_) : pcw.list();
        return !ta::isModifierList(list) && ta::longPolygonHeader(pcw);
    }
    case ParameterType::Vertex:
        if (kind_ == Kind::Sprite || kind_ == Kind::Modifier) return true;
        // With no header before it a vertex counts as 8 words, and parameter() then drops it.
        return kind_ == Kind::Polygon && ta::longVertex(vertexType_);
    default: return false;
    }
}

void TileAccelerator::parameter() {
    const std::uint32_t* w = words_.data();
    // Cleared before the dispatch so that every early return leaves push() ready for a new
    // parameter; w stays valid because no word arrives meanwhile.
    count_ = 0;
    ++parameters_;
    const Pcw pcw{w[0]};
    switch (pcw.type()) {
    case ParameterType::EndOfList: return endList();
    case ParameterType::UserTileClip: return userClip(w);
    case ParameterType::ObjectListSet: return objectListSet(w);
    case ParameterType::PolygonOrModifier: {
        // Must come before the header is read: the pending strip is binned with the old list, clip
        // mode, shadow bit and format, which the header replaces.
        finishStrip();
        // A refused header implies no open list, and so kind_ is None: the vertices after it are
        // faulted, not drawn with an older header's state.
        if (!openList(pcw)) return;
        if (ta::isModifierList(static_cast<std::uint32_t>(list_))) return modifierHeader(w);
        return polygonHeader(w);
    }
    case ParameterType::Sprite:
        finishStrip();
        if (!openList(pcw)) return;
        return spriteHeader(w);
    case ParameterType::Vertex:
        switch (kind_) {
        case Kind::Polygon: return polygonVertex(w);
        case Kind::Sprite: return spriteVertex(w);
        case Kind::Modifier: return modifierVertex(w);
        case Kind::None: return fault(Fault::VertexWithoutHeader);
        }
        return;
    default: return fault(Fault::UnknownParameter);
    }
}

/// The first header after a list's end names the next list; later ones'
/// list fields are not looked at.
bool TileAccelerator::openList(Pcw pcw) {
    if (list_ < 0) {
        const std::uint32_t list = pcw.list();
        // The number indexes the per-list arrays, so one out of range must not become the open
        // list.
        if (list >= ta::kListTypes) {
            fault(Fault::UnknownParameter);
            return false;
        }
        list_ = static_cast<int>(list);
        // Makes the first modifier header of this list start with an empty volume box.
        volumeClosed_ = true;
    }
    // Without the group bit the clip mode of an earlier parameter stays in force.
    if (pcw.groupValid()) clipMode_ = pcw.userClip();
    return true;
}

/// A strip cut off by the next header or the list's end keeps the
/// triangles it has.
void TileAccelerator::finishStrip() {
    // A full block was binned when its last vertex came, and a dropped strip when space ran out,
    // so binning either here would enter its triangles twice.
    if (kind_ == Kind::Polygon && !stripFull_ && !stripDropped_) binStrip();
    stripCount_ = 0;
    stripFull_ = stripDropped_ = false;
}

void TileAccelerator::endList() {
    if (list_ < 0) return fault(Fault::EndWithoutList);
    // Has to run while list_ is still set, as binStrip() does nothing without an open list.
    finishStrip();
    const auto list = static_cast<unsigned>(list_);
    ++listEnds_[list];
    scheduler_.schedule(listDone_[list], scheduler_.current() + kListDoneCycles);
    list_ = -1;
    kind_ = Kind::None;
}

void TileAccelerator::userClip(const std::uint32_t* w) {
    // Both corners are tile numbers from 0 to 63 and belong to the clip: x from 1 to 2 covers
    // pixels 32 to 95.
    userClip_.x0 = static_cast<int>(w[4] & 0x3Fu);
    userClip_.y0 = static_cast<int>(w[5] & 0x3Fu);
    userClip_.x1 = static_cast<int>(w[6] & 0x3Fu);
    userClip_.y1 = static_cast<int>(w[7] & 0x3Fu);
}

/// A program's own object: word 1 is the entry, words 4 to 7 the tiles
/// (x min, y min, x max, y max) whose lists get it.
void TileAccelerator::objectListSet(const std::uint32_t* w) {
    // This parameter can itself be the one that opens the list.
    if (!openList(Pcw{w[0]})) return;
    // Tiles outside the global tile clip have no list of their own, so the far corner is held
    // within it.
    const int x1 = std::min(static_cast<int>(w[6] & 0x3Fu), lists_.width() - 1);
    const int y1 = std::min(static_cast<int>(w[7] & 0x3Fu), lists_.height() - 1);
    const auto list = static_cast<unsigned>(list_);
    for (int y = static_cast<int>(w[5] & 0x3Fu); y <= y1; ++y) {
        for (int x = static_cast<int>(w[4] & 0x3Fu); x <= x1; ++x) {
            if (tileWanted(x, y)) lists_.add(list, x, y, w[1]);
        }
    }
}

void TileAccelerator::setContext(std::uint32_t isp, std::uint32_t tsp0, std::uint32_t tcw0, std::uint32_t tsp1,
                                 std::uint32_t tcw1) {
    // These four bits replace the ones in the program's ISP word, so the stored word matches the
    // vertex layout actually written. Textured and Gouraud shaded without offset colour or 16-bit
    // UV gives 8 + 2 = 10. Needs pcw_ and format_ set first.
    const std::uint32_t bits = (format_.textured ? 8u : 0u) | (format_.offset ? 4u : 0u) |
                               (pcw_.gouraud() ? 2u : 0u) | (format_.uv16 ? 1u : 0u);
    context_ = {(isp & ~ta::kIspPcwBits) | (bits << ta::kIspPcwShift), tsp0, tcw0, tsp1, tcw1};
    // The second TSP and texture words are stored only when vertices carry two sets too.
    contextWords_ = format_.twoSets ? 5 : 3;
}

void TileAccelerator::polygonHeader(const std::uint32_t* w) {
    pcw_ = Pcw{w[0]};
    // Kept for wantsLong(), which needs it to tell the length of the vertices to come.
    vertexType_ = ta::vertexType(pcw_);
    kind_ = Kind::Polygon;
    shadow_ = pcw_.shadow() || pcw_.volume();
    format_.textured = pcw_.textured();
    // Offset colour and 16-bit UV count only with a texture; on an untextured polygon their bits
    // are ignored.
    format_.offset = format_.textured && pcw_.offset();
    format_.uv16 = format_.textured && pcw_.uv16();
    // The shadow register is read at each header, unlike the list registers, which are taken once
    // in listInit().
    format_.twoSets = shadow_ && (registers_.word(kShadowScale) & ta::kCheapShadowBit) == 0;
    // Only this colour type loads face colours; other headers leave faces_ as it was, so later
    // polygons can go on using the earlier ones. The colours sit at word 8 and word 12 of a long
    // header, or at word 4 of a short one.
    if (pcw_.colour() == ColourType::IntensityNew) {
        if (pcw_.volume()) {
            faces_.base[0] = ta::faceColour(w + 8);
            faces_.base[1] = ta::faceColour(w + 12);
        } else if (format_.offset) {
            faces_.base[0] = ta::faceColour(w + 8);
            faces_.offset = ta::faceColour(w + 12);
        } else {
            faces_.base[0] = ta::faceColour(w + 4);
        }
    }
    // One volume's polygon in a two-set list keeps the same set twice.
    if (pcw_.volume()) setContext(w[1], w[2], w[3], w[4], w[5]);
    else setContext(w[1], w[2], w[3], w[2], w[3]);
    stripCount_ = 0;
    stripFull_ = stripDropped_ = false;
}

void TileAccelerator::spriteHeader(const std::uint32_t* w) {
    pcw_ = Pcw{w[0]};
    kind_ = Kind::Sprite;
    shadow_ = pcw_.shadow();
    format_.textured = pcw_.textured();
    format_.offset = format_.textured && pcw_.offset();
    // A textured sprite always has 16-bit UV, whatever its header's UV bit says.
    format_.uv16 = format_.textured;
    format_.twoSets = shadow_ && (registers_.word(kShadowScale) & ta::kCheapShadowBit) == 0;
    // Colours come with the header, not the vertices, so they hold for each sprite up to the next
    // header.
    spriteBase_ = w[4];
    spriteOffset_ = w[5];
    setContext(w[1], w[2], w[3], w[2], w[3]);
}

void TileAccelerator::modifierHeader(const std::uint32_t* w) {
    pcw_ = Pcw{w[0]};
    kind_ = Kind::Modifier;
    // A volume may span several headers, so its box is emptied only once the volume before it has
    // been closed.
    if (volumeClosed_) volume_ = TileRect{};
    volumeClosed_ = false;
    // The ISP word is kept unchanged because modifierVertex() reads the volume instruction from
    // its top three bits.
    context_ = {w[1], 0, 0, 0, 0};
    contextWords_ = 3;
    shadow_ = false;
}

bool TileAccelerator::reserve(std::uint32_t words, std::uint32_t& address) {
    // The sum is taken in 64 bits so it cannot wrap below the limit. At 0x1000 with a limit of
    // 0x1030, 12 words just fit and 13 are refused; a refusal leaves the position where it was.
    const std::uint64_t end = std::uint64_t{ispCurrent_} + words * 4u;
    if (end > ispLimit_) {
        fault(Fault::IspFull);
        return false;
    }
    address = ispCurrent_;
    ispCurrent_ = static_cast<std::uint32_t>(end);
    return true;
}

void TileAccelerator::store(std::uint32_t address, const std::uint32_t* words, std::uint32_t count) {
    ta::storeWords32(vram_, address, words, count);
}

/// Entries address parameters from the 1 MiB step that PARAM_BASE (bits
/// 23-20) gives the renderer, which programs set to TA_ISP_BASE's.
std::uint32_t TileAccelerator::tail(std::uint32_t address, bool shadow, std::uint32_t skip) const {
    // Offsets count words from the 1 MiB step, not from TA_ISP_BASE itself: with a base of
    // 0x123000, address 0x123000 gives 0x23000 / 4 = 0x8C00.
    return ta::entryTail(shadow, skip, (address - (ispBase_ & kParamBaseMask)) / 4);
}

void TileAccelerator::polygonVertex(const std::uint32_t* w) {
    Vertex v;
    v.x = floatFromWord(w[1]);
    v.y = floatFromWord(w[2]);
    // The packed words go to video RAM; x and y are kept apart as floats for binning.
    ta::packVertex(vertexType_, w, format_, faces_, v.words.data());
    stripVertex(v, Pcw{w[0]}.endOfStrip());
}

/// A strip's block begins with the context words; a strip going on past
/// a full block repeats its last two vertices after them.
bool TileAccelerator::startStripBlock(bool continuing) {
    const std::uint32_t vertex = vertexWords();
    // Context and repeated vertices are reserved together, so a block never starts half written.
    // With 3 context words and 6-word vertices a continuing block opens with 3 + 12 = 15 words.
    const std::uint32_t words = contextWords_ + (continuing ? 2 * vertex : 0);
    std::uint32_t address = 0;
    if (!reserve(words, address)) return false;
    stripBlock_ = address;
    store(address, context_.data(), contextWords_);
    if (continuing) {
        // A full block holds six triangles, an even number, so the repeated pair starts the next
        // block with the same winding order as the first.
        strip_[0] = strip_[kStripVertices - 2];
        strip_[1] = strip_[kStripVertices - 1];
        store(address + contextWords_ * 4, strip_[0].words.data(), vertex);
        store(address + (contextWords_ + vertex) * 4, strip_[1].words.data(), vertex);
    }
    stripCount_ = continuing ? 2 : 0;
    stripFull_ = false;
    stripContinued_ = continuing;
    return true;
}

void TileAccelerator::stripVertex(const Vertex& v, bool endOfStrip) {
    // The next block is opened only when another vertex comes, so a strip of exactly 8 makes one
    // block. With 10 vertices, the ninth opens a second block holding 6, 7, 8 and 9: 6 + 2
    // triangles in all.
    if (!stripDropped_ && (stripCount_ == 0 || stripFull_)) stripDropped_ = !startStripBlock(stripFull_);
    std::uint32_t address = 0;
    // Vertices are reserved one by one yet must lie side by side; this holds because a header
    // finishes the strip before anything else can reserve space.
    if (!stripDropped_ && reserve(vertexWords(), address)) {
        store(address, v.words.data(), vertexWords());
        strip_[stripCount_++] = v;
        if (stripCount_ == kStripVertices) {
            binStrip();
            stripFull_ = true;
        }
    } else if (!stripDropped_) {
        // Out of room mid-strip: what is stored so far is still binned.
        binStrip();
        // The rest of the strip is ignored up to its last vertex or the next header.
        stripDropped_ = true;
    }
    if (endOfStrip) {
        if (!stripDropped_ && !stripFull_) {
            // Three vertices in a continuing block still go as a strip entry; only a strip that is
            // a single triangle from the start becomes an array.
            if (stripCount_ == 3 && !stripContinued_) binTriangle();
            else binStrip();
        }
        stripCount_ = 0;
        stripFull_ = stripDropped_ = false;
    }
}

void TileAccelerator::binStrip() {
    if (stripCount_ < 3 || list_ < 0) return;
    const unsigned triangles = stripCount_ - 2;
    std::array<TileRect, 6> rects;
    TileRect all;
    bool any = false;
    for (unsigned t = 0; t < triangles; ++t) {
        const Vertex& a = strip_[t];
        const Vertex& b = strip_[t + 1];
        const Vertex& c = strip_[t + 2];
        rects[t] = tilesOf(std::min({a.x, b.x, c.x}), std::max({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}),
                           std::max({a.y, b.y, c.y}));
        if (rects[t].empty()) continue;
        // The first box that is not empty seeds the union, so the default rectangle's corners
        // never enter the minimum and maximum.
        if (!any) all = rects[t];
        all = {std::min(all.x0, rects[t].x0), std::min(all.y0, rects[t].y0), std::max(all.x1, rects[t].x1),
               std::max(all.y1, rects[t].y1)};
        any = true;
    }
    if (!any) return;
    const std::uint32_t entryTail = tail(stripBlock_, shadow_, format_.skip());
    const auto list = static_cast<unsigned>(list_);
    for (int y = all.y0; y <= all.y1; ++y) {
        for (int x = all.x0; x <= all.x1; ++x) {
            if (!tileWanted(x, y)) continue;
            std::uint32_t mask = 0;
            for (unsigned t = 0; t < triangles; ++t) {
                // Triangle 0 has the highest of the six mask bits: a tile touched by triangles 0
                // and 2 gets 0x20 | 0x08 = 0x28.
                if (rects[t].contains(x, y)) mask |= 0x20u >> t;
            }
            // The union box can cover tiles that no triangle's own box touches; they get no entry.
            if (mask != 0) lists_.add(list, x, y, ta::stripEntry(mask, entryTail));
        }
    }
}

/// A strip of one triangle goes as a triangle array, which the next one
/// (its block just after) can join where both touch a tile.
void TileAccelerator::binTriangle() {
    const Vertex& a = strip_[0];
    const Vertex& b = strip_[1];
    const Vertex& c = strip_[2];
    const TileRect rect = tilesOf(std::min({a.x, b.x, c.x}), std::max({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}),
                                  std::max({a.y, b.y, c.y}));
    if (!rect.empty()) {
        // The length passed on is the whole block's, context included, which tells addArray()
        // where an adjoining triangle would begin.
        binArray(rect, ta::kTriangleArrayTag, tail(stripBlock_, shadow_, format_.skip()), contextWords_ + 3 * vertexWords());
    }
}

TileRect TileAccelerator::tilesOf(float minX, float maxX, float minY, float maxY) const {
    const float width = static_cast<float>(lists_.width()) * kBinTileSide;
    const float height = static_cast<float>(lists_.height()) * kBinTileSide;
    // Written so that a NaN anywhere leaves the box empty.
    if (!(maxX >= 0.0f && maxY >= 0.0f && minX < width && minY < height)) return {};
    TileRect r;
    r.x0 = minX > 0.0f ? static_cast<int>(minX / kBinTileSide) : 0;
    r.y0 = minY > 0.0f ? static_cast<int>(minY / kBinTileSide) : 0;
    // Clamped before the conversion, so huge values cannot overflow an int. At 20 tiles across, a
    // right edge of 1000 becomes 639 and falls in tile 19.
    r.x1 = static_cast<int>(std::min(maxX, width - 1.0f) / kBinTileSide);
    r.y1 = static_cast<int>(std::min(maxY, height - 1.0f) / kBinTileSide);
    if (clipMode_ == 2) {
        // A box wholly outside the clip ends with its corners crossed, which callers must treat as
        // empty.
        r = {std::max(r.x0, userClip_.x0), std::max(r.y0, userClip_.y0), std::min(r.x1, userClip_.x1),
             std::min(r.y1, userClip_.y1)};
    }
    return r;
}

/// User clip mode 3 keeps objects out of the clip's tiles.
bool TileAccelerator::tileWanted(int x, int y) const { return clipMode_ != 3 || !userClip_.contains(x, y); }

void TileAccelerator::binArray(const TileRect& rect, std::uint32_t tag, std::uint32_t entryTail,
                               std::uint32_t words) {
    if (list_ < 0) return;
    const auto list = static_cast<unsigned>(list_);
    for (int y = rect.y0; y <= rect.y1; ++y) {
        for (int x = rect.x0; x <= rect.x1; ++x) {
            if (tileWanted(x, y)) lists_.addArray(list, x, y, tag, entryTail, words);
        }
    }
}

void TileAccelerator::spriteVertex(const std::uint32_t* w) {
    // One parameter brings all four corners, so the sprite is stored whole or not at all.
    const std::uint32_t words = contextWords_ + 4 * format_.words();
    std::uint32_t address = 0;
    if (!reserve(words, address)) return;
    std::array<std::uint32_t, 5 + 4 * ta::kMostVertexWords> block{};
    std::copy_n(context_.data(), contextWords_, block.data());
    ta::packSprite(w, format_, spriteBase_, spriteOffset_, block.data() + contextWords_);
    store(address, block.data(), words);
    // Corners start at words 1, 4, 7 and 10; the fourth has only x and y here.
    const float x[4] = {floatFromWord(w[1]), floatFromWord(w[4]), floatFromWord(w[7]), floatFromWord(w[10])};
    const float y[4] = {floatFromWord(w[2]), floatFromWord(w[5]), floatFromWord(w[8]), floatFromWord(w[11])};
    const TileRect rect = tilesOf(*std::min_element(x, x + 4), *std::max_element(x, x + 4),
                                  *std::min_element(y, y + 4), *std::max_element(y, y + 4));
    if (!rect.empty()) binArray(rect, ta::kQuadArrayTag, tail(address, shadow_, format_.skip()), words);
}

/// Each triangle goes to the tiles it touches; a volume's last one (its
/// header's PCW bit 6, or its instruction not 0) to every tile any of the
/// volume's touched,
/// so that each tile that saw any of the volume sees it closed.
void TileAccelerator::modifierVertex(const std::uint32_t* w) {
    constexpr std::uint32_t kWords = 12;
    std::uint32_t address = 0;
    if (!reserve(kWords, address)) return;
    // Three context words, two of them 0, and nine coordinates make up the 12.
    std::array<std::uint32_t, kWords> block{context_[0], 0, 0};
    std::copy_n(w + 1, 9, block.data() + 3);
    store(address, block.data(), kWords);
    const float x[3] = {floatFromWord(w[1]), floatFromWord(w[4]), floatFromWord(w[7])};
    const float y[3] = {floatFromWord(w[2]), floatFromWord(w[5]), floatFromWord(w[8])};
    TileRect rect = tilesOf(std::min({x[0], x[1], x[2]}), std::max({x[0], x[1], x[2]}),
                            std::min({y[0], y[1], y[2]}), std::max({y[0], y[1], y[2]}));
    if (!rect.empty()) {
        // The box grows before it is used below, so a closing triangle's own tiles are included.
        volume_ = volume_.empty() ? rect
                                  : TileRect{std::min(volume_.x0, rect.x0), std::min(volume_.y0, rect.y0),
                                             std::max(volume_.x1, rect.x1), std::max(volume_.y1, rect.y1)};
    }
    const bool last = pcw_.volume() || (context_[0] >> 29) != 0;
    if (last) volumeClosed_ = true;
    // A closing triangle that touches no tile itself is still entered wherever the volume was
    // seen.
    const TileRect& into = last ? volume_ : rect;
    if (!into.empty()) binArray(into, ta::kTriangleArrayTag, tail(address, false, 0), kWords);
}

} // namespace dm::dreamcast
