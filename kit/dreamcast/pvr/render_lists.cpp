/*
 * Turns the lists in video RAM into Triangle records that hold their own copies of words and
 * vertices. begin() must run first, since it sets the bases and layout flags the other methods
 * use. region() then yields list pointers, and read() follows one, handing each entry to strip()
 * or array(), which find the parameters and call polygon() to check their extent and load them.
 * Reading that would pass the end of video RAM is logged and abandoned, while triangles already
 * appended stay in the output.
 */
#include "dreamcast/pvr/render_lists.hpp"

#include "dreamcast/pvr/video_ram.hpp"

#include <cstring>

namespace dm::dreamcast {
namespace {

/// A list pointer's empty bit, and its address bits.
constexpr std::uint32_t kListPointerEmpty = 0x80000000u;
constexpr std::uint32_t kListPointerAddress = 0x00FFFFFCu;

/// Object list entry kinds, by bits 31 to 29.
constexpr unsigned kEntryTriangleArray = 4, kEntryQuadArray = 5, kEntryReserved = 6, kEntryLink = 7;

/// Words per vertex a polygon's ISP word asks for past x, y and z, in one set.
unsigned vertexAttributeWords(std::uint32_t isp) {
    // An untextured polygon has only a base colour, even if its offset bit is set; readVertex()
    // follows the same rule.
    if (!isp_word::textured(isp)) return 1;
    // Full-size u and v with an offset colour make 2 + 1 + 1 = 4 words; packed u and v without one
    // make 2.
    return (isp_word::uv16(isp) ? 1u : 2u) + 1u + (isp_word::offset(isp) ? 1u : 0u);
}

} // namespace

void ObjectListReader::begin(const RenderRegisters& registers) {
    // Only bits 20 to 23 count, so the parameters start on a 1 MB boundary.
    paramBase_ = registers.paramBase & 0x00F00000u;
    regionBase_ = registers.regionBase & kListPointerAddress;
    // When set, a shadowed polygon carries one set of parameters instead of two, which changes
    // both header and vertex size.
    cheapShadow_ = (registers.fpuShadScale >> 8) & 1u;
    sixWordRegions_ = (registers.fpuParamCfg >> 21) & 1u;
}

std::uint32_t ObjectListReader::word(std::uint32_t offset32) const {
    std::uint32_t value;
    // The mask wraps the offset into video RAM and drops it to a word boundary, then
    // vram64From32() gives the place in the byte array. Callers that must not wrap check the range
    // beforehand.
    std::memcpy(&value, vram_.bytes() + vram64From32(offset32 & kVramMask & ~3u), 4);
    return value;
}

bool ObjectListReader::region(unsigned index, Region& out) {
    const unsigned words = sixWordRegions_ ? 6 : 5;
    // An entry is 20 or 24 bytes: with six words, index 3 starts 72 bytes past the base.
    const std::uint32_t at = regionBase_ + index * words * 4;
    if (at + words * 4 > kVramSize) {
        log_.once(RenderFault::ParamPastVram, "the region array runs past the end of video RAM");
        return false;
    }
    const std::uint32_t control = word(at);
    // The reset matters for five-word entries: they fill four lists, and the punch-through one has
    // to stay kEmpty.
    out = Region{};
    // A control word of 0x504 gives tileX 1 and tileY 5, the tile whose corner is at pixel (32,
    // 160).
    out.tileX = (control >> 2) & 0x3Fu;
    out.tileY = (control >> 8) & 0x3Fu;
    out.noWriteOut = (control >> 28) & 1u;
    out.preSort = (control >> 29) & 1u;
    out.zKeep = (control >> 30) & 1u;
    out.last = (control >> 31) & 1u;
    for (unsigned list = 0; list + 1 < words; ++list) {
        const std::uint32_t pointer = word(at + 4 * (list + 1));
        out.lists[list] = (pointer & kListPointerEmpty) ? Region::kEmpty : (pointer & kListPointerAddress);
    }
    return true;
}

// Does no range check of its own: polygon() has already tested the whole extent.
void ObjectListReader::readVertex(std::uint32_t address, const PolygonWords& words, unsigned skip,
                                  Vertex& v) const {
    v.x = floatFromWord(word(address));
    v.y = floatFromWord(word(address + 4));
    v.z = floatFromWord(word(address + 8));
    const std::uint32_t isp = words.isp;
    const unsigned sets = words.twoVolumes ? 2 : 1;
    for (unsigned set = 0; set < sets; ++set) {
        // Each set's attributes take `skip` words; what does not fit reads as zero.
        const std::uint32_t first = address + 12 + set * skip * 4;
        const std::uint32_t end = first + skip * 4;
        std::uint32_t at = first;
        auto next = [&]() -> std::uint32_t {
            // With a skip of 1 and full-size coordinates, u gets the only word while v and the
            // colours become zero, and the next set or vertex is not read by mistake.
            if (at >= end) return 0;
            const std::uint32_t w = word(at);
            at += 4;
            return w;
        };
        if (isp_word::textured(isp)) {
            if (isp_word::uv16(isp)) {
                // Each half is the upper 16 bits of a float, u in the high half: 0x3F803F00 gives
                // u = 1.0 and v = 0.5.
                const std::uint32_t uv = next();
                v.u[set] = floatFromWord(uv & 0xFFFF0000u);
                v.v[set] = floatFromWord(uv << 16);
            } else {
                v.u[set] = floatFromWord(next());
                v.v[set] = floatFromWord(next());
            }
        }
        v.base[set] = next();
        if (isp_word::textured(isp) && isp_word::offset(isp)) v.offset[set] = next();
    }
    if (sets == 1) {
        v.u[1] = v.u[0];
        v.v[1] = v.v[0];
        v.base[1] = v.base[0];
        v.offset[1] = v.offset[0];
    }
}

bool ObjectListReader::polygon(std::uint32_t address, unsigned skip, bool shadow, unsigned count,
                               PolygonWords& words, Vertex* vertices) {
    words = PolygonWords{};
    words.shadow = shadow;
    // A shadowed polygon has second parameters only when cheap shadows are off. array() repeats
    // this test and the size sums below to step between polygons, so the two must agree.
    words.twoVolumes = shadow && !cheapShadow_;
    const unsigned header = words.twoVolumes ? 5 : 3;
    const unsigned stride = 3 + skip * (words.twoVolumes ? 2 : 1);
    // Summed in 64 bits so that a large address cannot wrap round and pass. With two volumes, skip
    // 3 and three vertices, it is 5 + 9 * 3 = 32 words, or 128 bytes.
    if (std::uint64_t{address} + 4ull * (header + stride * count) > kVramSize) {
        log_.once(RenderFault::ParamPastVram, "a polygon's parameters run past the end of video RAM");
        return false;
    }
    words.isp = word(address);
    // Set 1 starts as a copy of set 0 and is replaced below only if the polygon has its own second
    // words.
    words.tsp[0] = words.tsp[1] = word(address + 4);
    words.tcw[0] = words.tcw[1] = word(address + 8);
    if (words.twoVolumes) {
        words.tsp[1] = word(address + 12);
        words.tcw[1] = word(address + 16);
    }
    // Logged but still drawn, with the missing attributes zero.
    if (skip < vertexAttributeWords(words.isp))
        log_.once(RenderFault::ShortVertex, "a vertex's skip is too small for the attributes its polygon asks for");
    for (unsigned i = 0; i < count; ++i) readVertex(address + 4 * (header + stride * i), words, skip, vertices[i]);
    return true;
}

void ObjectListReader::strip(std::uint32_t entry, std::vector<Triangle>& out) {
    const unsigned mask = (entry >> 25) & 0x3Fu;
    if (mask == 0) return;
    // Bit 5 of the mask is the strip's first triangle.
    unsigned lastTriangle = 0;
    // Finds the last triangle drawn, so that no vertex past it is read. Mask 0x28 selects
    // triangles 0 and 2, which need 2 + 3 = 5 vertices; the most is 5 + 3 = 8, the size of the
    // array below.
    for (unsigned i = 0; i < 6; ++i)
        if (mask & (0x20u >> i)) lastTriangle = i;
    Vertex vertices[8];
    PolygonWords words;
    const std::uint32_t address = paramBase_ + (entry & 0x1FFFFFu) * 4;
    if (!polygon(address, (entry >> 21) & 7u, (entry >> 24) & 1u, lastTriangle + 3, words, vertices)) return;
    for (unsigned i = 0; i <= lastTriangle; ++i) {
        // A skipped triangle still uses up its index, so `odd` and inPolygon keep telling the
        // position in the strip.
        if (!(mask & (0x20u >> i))) continue;
        Triangle& t = out.emplace_back();
        t.words = words;
        t.v[0] = vertices[i];
        t.v[1] = vertices[i + 1];
        t.v[2] = vertices[i + 2];
        t.odd = i & 1u;
        t.source = address;
        t.inPolygon = i;
    }
}

void ObjectListReader::array(std::uint32_t entry, bool quads, std::vector<Triangle>& out) {
    // The field holds one less than the count, giving 1 to 16 polygons.
    const unsigned count = ((entry >> 25) & 0xFu) + 1;
    const unsigned skip = (entry >> 21) & 7u;
    const bool shadow = (entry >> 24) & 1u;
    const bool twoVolumes = shadow && !cheapShadow_;
    const unsigned corners = quads ? 4 : 3;
    // In words: quads with skip 1 and one volume take 3 + 4 * 4 = 19, so the next starts 76 bytes
    // on.
    const unsigned step = (twoVolumes ? 5 : 3) + corners * (3 + skip * (twoVolumes ? 2 : 1));
    std::uint32_t address = paramBase_ + (entry & 0x1FFFFFu) * 4;
    for (unsigned n = 0; n < count; ++n, address += step * 4) {
        Vertex v[4];
        PolygonWords words;
        // Later polygons lie at higher addresses still, so the rest of the array is given up.
        if (!polygon(address, skip, shadow, corners, words, v)) return;
        Triangle& a = out.emplace_back();
        a.words = words;
        a.v[0] = v[0];
        a.v[1] = v[1];
        a.v[2] = v[2];
        a.source = address;
        // `a` must be complete by here: the next emplace_back may move the vector's storage and
        // leave the reference dangling.
        if (!quads) continue;
        // A quad (a sprite) is drawn as its two halves, wound the same way.
        Triangle& b = out.emplace_back();
        b.words = words;
        b.v[0] = v[0];
        b.v[1] = v[2];
        b.v[2] = v[3];
        b.source = address;
        b.inPolygon = 1;
    }
}

void ObjectListReader::read(std::uint32_t pointer, std::vector<Triangle>& out) {
    if (pointer == Region::kEmpty) return;
    std::uint32_t at = pointer & kListPointerAddress;
    // `out` may already hold other lists' triangles; the limit counts only those added here.
    const std::size_t first = out.size();
    // Links count as entries too, so a ring of links that yields no triangle still ends.
    for (unsigned n = 0; n < kMostEntries; ++n) {
        // Tested between entries, so the last one may overshoot: an array of 16 quads adds 32
        // triangles at once.
        if (out.size() - first >= kMostTriangles) break;
        if (at + 4 > kVramSize) {
            log_.once(RenderFault::ParamPastVram, "an object list runs past the end of video RAM");
            return;
        }
        const std::uint32_t entry = word(at);
        at += 4;
        // Bit 31 clear marks a strip, whose mask takes up bits 30 to 25; only the other entries
        // have a kind in bits 31 to 29.
        if (!(entry >> 31)) {
            strip(entry, out);
            continue;
        }
        switch (entry >> 29) {
        case kEntryTriangleArray: array(entry, false, out); break;
        case kEntryQuadArray: array(entry, true, out); break;
        case kEntryLink:
            if ((entry >> 28) & 1u) return; // end of list
            // Replaces the address already advanced past this entry, so reading goes on at the
            // linked block.
            at = entry & kListPointerAddress;
            break;
        case kEntryReserved:
        default:
            log_.once(RenderFault::ReservedEntry, "an object list holds an entry of the reserved kind");
            return;
        }
    }
    // Reached only through one of the two limits, as a proper end of list returns from inside the
    // loop.
    log_.once(RenderFault::ListNeverEnds,
              "an object list does not end (a link loop?) or holds more than a tile could need; drawn in part");
}

} // namespace dm::dreamcast
