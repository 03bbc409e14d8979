/*
 * Keeps decoded textures in a map and hands them out for as long as the video RAM and palette they
 * came from are unchanged. Each request builds a key, finds or creates the entry, compares the
 * stored page versions and palette entries with the present ones, and decodes again in place if
 * they differ. A decode may push the total over the byte budget, and then the least recently used
 * entries go, except those the current render has asked for. Sampling uses the texture passed in
 * and none of the cache's state.
 */
#include "dreamcast/pvr/texture.hpp"

#include "dreamcast/pvr/texture_decode.hpp"
#include "dreamcast/pvr/texture_sampler.hpp"
#include "dreamcast/pvr/video_ram.hpp"
#include "dreamcast/register_file.hpp"

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <vector>

namespace dm::dreamcast {
namespace {

/// The TSP word's size bits.
constexpr std::uint32_t kTspSizeBits = 0x3Fu;
/// Offsets in the graphics chip's registers.
constexpr std::uint32_t kTextControl = 0x0E4;
constexpr std::uint32_t kPaletteControl = 0x108;
constexpr std::uint32_t kPaletteRam = 0x1000;

std::uint32_t texturePageOf(std::uint32_t offset) { return (offset & kVramMask) >> VideoRam::kPageBits; }

} // namespace

struct TextureCache::State {
    /// A decoded texture and what it was decoded from.
    struct Entry {
        DecodedTexture texture;
        TextureLayout layout;
        std::uint32_t paletteControl = 0;
        std::vector<std::uint32_t> versions; ///< of the pages under it, from its first
        std::vector<std::uint32_t> palette;  ///< the entries it uses, as they were
        std::uint64_t lastUse = 0;
        std::uint64_t render = 0;
        std::uint64_t version = 0;
    };

    explicit State(const VideoRam& v) : vram(v) {}

    const VideoRam& vram;
    // Entries are held by pointer so that a rehash of the map leaves them, and the references get
    // has handed out, where they are.
    std::unordered_map<std::uint64_t, std::unique_ptr<Entry>> entries;
    // All ones can never be a real key, because find leaves bits 38 and 39 clear, so this value
    // marks the shortcut as empty.
    std::uint64_t lastKey = ~std::uint64_t{0};
    Entry* last = nullptr;
    std::uint64_t uses = 0;
    std::uint64_t render = 0;
    std::size_t bytes = 0;
    std::uint64_t decodes = 0;
    bool loggedPastEnd = false;
    std::function<void(const std::string&)> log;

    /// Whether video RAM and the palette under `entry` are as it was decoded from.
    bool fresh(const Entry& entry, const TextureRegisters& registers) const {
        const std::uint32_t first = texturePageOf(entry.layout.address);
        for (std::size_t i = 0; i < entry.versions.size(); ++i) {
            const std::uint32_t page = (first + static_cast<std::uint32_t>(i)) % VideoRam::kPages;
            if (vram.pageVersion(page << VideoRam::kPageBits) != entry.versions[i]) return false;
        }
        // Textures that use no palette entries skip the palette checks, so palette writes never
        // make them stale.
        if (entry.layout.paletteEntries == 0) return true;
        if (entry.paletteControl != (registers.paletteControl & 3u)) return false;
        for (unsigned i = 0; i < entry.layout.paletteEntries; ++i) {
            if (paletteEntry(registers, entry.layout.paletteBase + i) != entry.palette[i]) return false;
        }
        return true;
    }

    static std::uint32_t paletteEntry(const TextureRegisters& registers, unsigned index) {
        return registers.palette ? registers.palette[index & 1023u] : 0u;
    }

    void decode(Entry& entry, const TextureRegisters& registers) {
        const TextureLayout& layout = entry.layout;
        if (std::uint64_t{layout.address} + layout.bytes > kVramSize && !loggedPastEnd) {
            loggedPastEnd = true;
            if (log) {
                char line[128];
                std::snprintf(line, sizeof line, "texture at 0x%06X (%u bytes) passes the end of video RAM; it reads wrapped",
                              layout.address, layout.bytes);
                log(line);
            }
        }
        const std::uint32_t first = layout.address >> VideoRam::kPageBits;
        // The max keeps a size of 0 from putting the end before the start: it counts as one byte
        // and so as one page.
        const std::uint32_t last = (layout.address + std::max(layout.bytes, 1u) - 1) >> VideoRam::kPageBits;
        const std::uint32_t pages = std::min<std::uint32_t>(last - first + 1, VideoRam::kPages);
        entry.versions.resize(pages);
        for (std::uint32_t i = 0; i < pages; ++i) {
            entry.versions[i] = vram.pageVersion(((first + i) % VideoRam::kPages) << VideoRam::kPageBits);
        }
        entry.paletteControl = registers.paletteControl & 3u;
        entry.palette.resize(layout.paletteEntries);
        for (unsigned i = 0; i < layout.paletteEntries; ++i) {
            entry.palette[i] = paletteEntry(registers, layout.paletteBase + i);
        }
        // The count is shared by all entries and clear leaves it alone, so a texture evicted and
        // later decoded again under the same key gets a number not used before.
        entry.version = ++decodes;
        const std::size_t before = entry.texture.bytes();
        entry.texture.decode(layout, vram.bytes(), registers.palette, registers.paletteControl);
        // The old size comes off because a stale entry is decoded again in place and is already in
        // the total.
        bytes = bytes - before + entry.texture.bytes();
    }

    /// Drops the least recently used textures that the current render has
    /// not asked for, down to three quarters of the budget.
    void evict(const Entry* keep) {
        if (bytes <= kByteBudget) return;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> candidates; // last use, key
        for (const auto& [key, entry] : entries) {
            // The entry just decoded is spared by pointer, since find stamps its use and render
            // only after this call. Before the first beginRender the render number is 0 and every
            // other entry is a candidate. If the current render has asked for nearly everything,
            // the total may stay above the budget.
            if (entry.get() == keep || (render != 0 && entry->render == render)) continue;
            candidates.emplace_back(entry->lastUse, key);
        }
        std::sort(candidates.begin(), candidates.end());
        for (const auto& [use, key] : candidates) {
            // With a budget of 96 MiB this stops at 72 MiB, so that the next small decode does not
            // start another round at once.
            if (bytes <= kByteBudget / 4 * 3) break;
            const auto found = entries.find(key);
            bytes -= found->second->texture.bytes();
            entries.erase(found);
        }
        // The remembered entry may be among those erased; find sets the pair again before it
        // returns.
        last = nullptr;
        lastKey = ~std::uint64_t{0};
    }
};

TextureRegisters textureRegistersOf(const RegisterFile& pvr, std::array<std::uint32_t, 1024>& palette) {
    for (std::uint32_t i = 0; i < palette.size(); ++i) palette[i] = pvr.word(kPaletteRam + 4 * i);
    // The result points into the caller's array, which must outlive it.
    return {pvr.word(kTextControl), pvr.word(kPaletteControl), palette.data()};
}

TextureCache::TextureCache(const VideoRam& vram) : state_(std::make_unique<State>(vram)) {}
TextureCache::~TextureCache() = default;

const Texture& TextureCache::get(std::uint32_t tcw, std::uint32_t tsp, const TextureRegisters& registers) {
    return *find(tcw, tsp, registers).texture;
}

TextureCache::Found TextureCache::find(std::uint32_t tcw, std::uint32_t tsp, const TextureRegisters& registers) {
    State& s = *state_;
    const TextureLayout layout = textureLayout(tcw, tsp, registers.textControl);
    // A texture is named by its TCW, its size and, for a strided one, the
    // stride; the palette entries it uses are checked against it instead.
    const std::uint64_t key = std::uint64_t{tcw} | std::uint64_t{tsp & kTspSizeBits} << 32 |
                              std::uint64_t{layout.twiddled ? 0u : layout.stride} << 40;
    // Successive requests for the same texture skip the map lookup, but not the freshness check
    // below.
    State::Entry* entry = s.lastKey == key ? s.last : nullptr;
    if (!entry) {
        auto& slot = s.entries[key];
        if (!slot) {
            slot = std::make_unique<State::Entry>();
            slot->layout = layout;
            s.decode(*slot, registers);
            entry = slot.get();
            s.evict(entry);
        } else {
            entry = slot.get();
        }
    }
    if (!s.fresh(*entry, registers)) {
        s.decode(*entry, registers);
        s.evict(entry);
    }
    entry->lastUse = ++s.uses;
    entry->render = s.render;
    s.lastKey = key;
    s.last = entry;
    return {&entry->texture, key, entry->version, entry->layout.address, entry->layout.bytes};
}

std::uint32_t TextureCache::sample(const Texture& texture, float u, float v, float lod, std::uint32_t tsp) const {
    // The cast is unchecked and relies on the texture being one that get returned, which is a
    // DecodedTexture.
    return sampleTexture(static_cast<const DecodedTexture&>(texture), u, v, lod, tsp);
}

void TextureCache::clear() {
    State& s = *state_;
    s.entries.clear();
    s.last = nullptr;
    s.lastKey = ~std::uint64_t{0};
    s.bytes = 0;
}

void TextureCache::beginRender() { ++state_->render; }

void TextureCache::setLog(std::function<void(const std::string&)> log) { state_->log = std::move(log); }

std::size_t TextureCache::bytesHeld() const { return state_->bytes; }

} // namespace dm::dreamcast
