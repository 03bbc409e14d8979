/*
 * Collects the register words a render needs into one plain struct. The constants are byte
 * offsets, and read() passes each of them to an accessor the caller supplies, so the struct
 * depends on no particular register file. Words are stored raw: taking bit fields apart, or
 * viewing a word as a float, is left to the code that uses them. The renderer keeps a pointer to
 * the struct and to its palette while it draws, so the object must stay alive and unchanged until
 * that call returns.
 */
#pragma once
// The graphics chip's registers that a render reads, as they stand when
// STARTRENDER is written (offsets from 0x005F8000). The renderer works on
// this copy, so a program that changes a register during the render (the
// chip is busy for a while on the console) does not change what is drawn.
#include <array>
#include <cstdint>

namespace dm::dreamcast {

namespace render_reg {
inline constexpr std::uint32_t kParamBase = 0x020;
inline constexpr std::uint32_t kRegionBase = 0x02C;
inline constexpr std::uint32_t kFbWCtrl = 0x048;
inline constexpr std::uint32_t kFbWLinestride = 0x04C;
inline constexpr std::uint32_t kFbWSof1 = 0x060;
inline constexpr std::uint32_t kFbWSof2 = 0x064;
inline constexpr std::uint32_t kFbXClip = 0x068;
inline constexpr std::uint32_t kFbYClip = 0x06C;
inline constexpr std::uint32_t kFpuShadScale = 0x074;
inline constexpr std::uint32_t kFpuCullVal = 0x078;
inline constexpr std::uint32_t kFpuParamCfg = 0x07C;
inline constexpr std::uint32_t kIspBackgndD = 0x088;
inline constexpr std::uint32_t kIspBackgndT = 0x08C;
inline constexpr std::uint32_t kIspFeedCfg = 0x098;
inline constexpr std::uint32_t kFogColRam = 0x0B0;
inline constexpr std::uint32_t kFogDensity = 0x0B4;
inline constexpr std::uint32_t kFogColVert = 0x0B8;
inline constexpr std::uint32_t kFogClampMax = 0x0BC;
inline constexpr std::uint32_t kFogClampMin = 0x0C0;
inline constexpr std::uint32_t kTextControl = 0x0E4;
inline constexpr std::uint32_t kScalerCtl = 0x0F4;
inline constexpr std::uint32_t kPalRamCtrl = 0x108;
inline constexpr std::uint32_t kPtAlphaRef = 0x11C;
// Entries are 4 bytes apart, so the table covers 0x200 to 0x3FC.
inline constexpr std::uint32_t kFogTable = 0x200; ///< 128 entries
// Covers 0x1000 to 0x1FFC, again 4 bytes an entry.
inline constexpr std::uint32_t kPalette = 0x1000; ///< 1024 entries
} // namespace render_reg

struct RenderRegisters {
    std::uint32_t paramBase = 0;
    std::uint32_t regionBase = 0;
    std::uint32_t fbWCtrl = 0;
    std::uint32_t fbWLinestride = 0;
    std::uint32_t fbWSof1 = 0;
    std::uint32_t fbWSof2 = 0;
    std::uint32_t fbXClip = 0;
    std::uint32_t fbYClip = 0;
    std::uint32_t fpuShadScale = 0;
    // Holds the bits of a float, which the renderer bit-casts; converting the integer's value
    // would give a wrong threshold. ispBackgndD is the same.
    std::uint32_t fpuCullVal = 0;
    std::uint32_t fpuParamCfg = 0;
    std::uint32_t ispBackgndD = 0;
    std::uint32_t ispBackgndT = 0;
    // The renderer looks at bit 0: when set, translucent polygons of every tile are drawn in list
    // order, whatever the region entry says.
    std::uint32_t ispFeedCfg = 0;
    std::uint32_t fogColRam = 0;
    std::uint32_t fogDensity = 0;
    std::uint32_t fogColVert = 0;
    std::uint32_t fogClampMax = 0;
    std::uint32_t fogClampMin = 0;
    std::uint32_t textControl = 0;
    // The one field that does not default to zero; read() replaces it with the stored word.
    std::uint32_t scalerCtl = 0x400;
    std::uint32_t palRamCtrl = 0;
    // The low 8 bits are the least alpha a punch-through pixel may have: with 0x80, alpha 0x7F is
    // dropped and 0x80 is drawn.
    std::uint32_t ptAlphaRef = 0;
    std::array<std::uint32_t, 128> fogTable{};
    std::array<std::uint32_t, 1024> palette{};

    /// Reads them through `word(offset)`, a register file's stored words.
    template <class Word> static RenderRegisters read(Word word) {
        namespace r = render_reg;
        RenderRegisters s;
        s.paramBase = word(r::kParamBase);
        s.regionBase = word(r::kRegionBase);
        s.fbWCtrl = word(r::kFbWCtrl);
        s.fbWLinestride = word(r::kFbWLinestride);
        s.fbWSof1 = word(r::kFbWSof1);
        s.fbWSof2 = word(r::kFbWSof2);
        s.fbXClip = word(r::kFbXClip);
        s.fbYClip = word(r::kFbYClip);
        s.fpuShadScale = word(r::kFpuShadScale);
        s.fpuCullVal = word(r::kFpuCullVal);
        s.fpuParamCfg = word(r::kFpuParamCfg);
        s.ispBackgndD = word(r::kIspBackgndD);
        s.ispBackgndT = word(r::kIspBackgndT);
        s.ispFeedCfg = word(r::kIspFeedCfg);
        s.fogColRam = word(r::kFogColRam);
        s.fogDensity = word(r::kFogDensity);
        s.fogColVert = word(r::kFogColVert);
        s.fogClampMax = word(r::kFogClampMax);
        s.fogClampMin = word(r::kFogClampMin);
        s.textControl = word(r::kTextControl);
        s.scalerCtl = word(r::kScalerCtl);
        s.palRamCtrl = word(r::kPalRamCtrl);
        s.ptAlphaRef = word(r::kPtAlphaRef);
        // The accessor takes byte offsets, hence the 4 * i: entry 127 is read at 0x200 + 0x1FC =
        // 0x3FC.
        for (std::uint32_t i = 0; i < s.fogTable.size(); ++i) s.fogTable[i] = word(r::kFogTable + 4 * i);
        for (std::uint32_t i = 0; i < s.palette.size(); ++i) s.palette[i] = word(r::kPalette + 4 * i);
        return s;
    }
};

} // namespace dm::dreamcast
