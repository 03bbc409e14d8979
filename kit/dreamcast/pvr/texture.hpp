#pragma once
// Textures of the graphics chip: what a polygon's texture control word
// (TCW) and TSP instruction word name in video RAM, decoded to 0xAARRGGBB
// texels with every mip level, kept while the video RAM pages and palette
// entries under them stay the same, and sampled as the chip's texture unit
// filters them (point, bilinear, trilinear; clamp and flip per axis).
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace dm::dreamcast {

class RegisterFile;
class VideoRam;

/// The registers texels depend on, as they stand when a render starts.
struct TextureRegisters {
    std::uint32_t textControl = 0;          ///< TEXT_CONTROL (0x005F80E4): the stride of strided textures
    std::uint32_t paletteControl = 0;       ///< PAL_RAM_CTRL (0x005F8108): the palette entries' format
    const std::uint32_t* palette = nullptr; ///< the 1024 palette entries (0x005F9000..0x005F9FFC)
};

/// The texture registers of the graphics chip's register file `pvr`
/// (PvrCore, at 0x005F8000) as they stand now, the palette copied into `palette`.
TextureRegisters textureRegistersOf(const RegisterFile& pvr, std::array<std::uint32_t, 1024>& palette);

/// One polygon's texture, decoded: every mip level it has.
class Texture {
public:
    virtual ~Texture() = default;
    virtual unsigned width() const = 0; ///< of level 0, the largest
    virtual unsigned height() const = 0;
    virtual unsigned levels() const = 0; ///< 1 without mipmaps

    /// The decoded texels of mip level `level` (0 the largest), row by row,
    /// 0xAARRGGBB (a bump map's raw 16-bit texels), max(1, width() >> level)
    /// by max(1, height() >> level) of them.
    virtual const std::uint32_t* texels(unsigned level) const = 0;
};

class TextureCache {
public:
    explicit TextureCache(const VideoRam& vram);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    /// The texture that a polygon's texture control word `tcw` and TSP
    /// instruction word `tsp` name, decoded now or earlier and still fresh
    /// (video RAM under it unchanged, same palette). Never null: a texture
    /// past the end of video RAM reads what is there, wrapped, and is logged once.
    /// A stale texture is decoded again in the same object, so a reference
    /// stays good until the cache evicts it (see beginRender) or is cleared.
    const Texture& get(std::uint32_t tcw, std::uint32_t tsp, const TextureRegisters& registers);

    /// get()'s texture with what names it in the cache and a number that
    /// changes each time it is decoded again: a copy kept elsewhere (on the
    /// host's graphics device) is good while the key and version match.
    struct Found {
        const Texture* texture = nullptr;
        std::uint64_t key = 0;
        std::uint64_t version = 0;
        std::uint32_t address = 0, bytes = 0; ///< the video RAM it is read from, in the 64-bit path's order
    };
    Found find(std::uint32_t tcw, std::uint32_t tsp, const TextureRegisters& registers);

    /// The filtered texel colour, 0xAARRGGBB, at (u, v) where 1.0 spans the
    /// texture's width or height; `tsp` gives the filter, clamp, flip and
    /// mipmap bias; `lod` is log2 of texels per pixel (0 at one texel per pixel).
    /// For a bump map it returns the raw bump texel (S in the high byte, R below)
    /// in the low 16 bits, unfiltered. `texture` is one that get() returned.
    std::uint32_t sample(const Texture& texture, float u, float v, float lod, std::uint32_t tsp) const;

    /// Forgets everything (a new machine state).
    void clear();

    /// A render starts: the textures that get() returns from now on stay
    /// where they are until the next call (the cache evicts only textures
    /// no polygon of the current render has asked for). Without any call
    /// the cache evicts the least recently used textures alone.
    void beginRender();
    /// Where the cache's one line about a texture past video RAM goes.
    void setLog(std::function<void(const std::string&)> log);
    /// Decoded bytes held now, and the bound above which old textures go.
    std::size_t bytesHeld() const;
    static constexpr std::size_t kByteBudget = std::size_t{96} << 20;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace dm::dreamcast
