#pragma once
// The loops that the build of the translated code puts around each part
// (kit/cmake/generated_units.cmake writes the units that use them): the
// program's runBlock picks the part, and the part's loop runs blocks until
// the program counter leaves the part.
#include "sh4/image.hpp"

#include <cstddef>
#include <cstdint>

// Inlines every call in the function, and in what it inlines, so that a
// part's dispatcher, part function and page functions become one body.
// MSVC has no such attribute; it inlines what its own heuristics choose.
#if defined(__GNUC__)
#define ZR_SH4_FLATTEN [[gnu::flatten]]
#else
#define ZR_SH4_FLATTEN
#endif

namespace zr::sh4 {

/// Bytes of image per part of the translation (8192 positions).
inline constexpr std::uint32_t kPartBytes = 16384;

/// One part's loop, with runBlock's parameters and result.
using PartLoop = bool (*)(Sh4State& s, Sh4Bus& bus, std::uint32_t base, std::uint32_t stopBefore);

/// Raised by the definitions that a unit gives the parts it does not hold;
/// its loop never calls them.
[[noreturn]] void partNotInUnit(std::uint32_t pc);
/// Raised for a stop address inside the image, where the generated code
/// would stop between two instructions of a block and these loops cannot.
[[noreturn]] void stopInsideImage(std::uint32_t stopBefore);

/// runBlock from part loops: the checks of the generated runBlock, then the
/// loop of the part that holds s.pc. A stopBefore inside the parts' range
/// raises, unless it is s.pc itself (then nothing runs, as in runBlock).
template <std::size_t N>
bool runPartLoops(const PartLoop (&loops)[N], Sh4State& s, Sh4Bus& bus, std::uint32_t base,
                  std::uint32_t stopBefore) {
    if ((base & 3u) || s.pc < base) return false;
    const std::uint32_t offset = s.pc - base;
    if ((offset & 1u) || offset / kPartBytes >= N) return false;
    const std::uint32_t stop = stopBefore - base;
    if (stop != offset && stop / kPartBytes < N && (stop & 1u) == 0) stopInsideImage(stopBefore);
    return loops[offset / kPartBytes](s, bus, base, stopBefore);
}

} // namespace zr::sh4

/// Declares the loop of part k.
#define ZR_SH4_DECLARE_PART_LOOP(k)                                                                      \
    bool zr_sh4_part_loop_##k(zr::sh4::Sh4State& s, zr::sh4::Sh4Bus& bus, std::uint32_t base,          \
                              std::uint32_t stopBefore);
/// Defines the loop of part k, which starts `first` bytes into the image:
/// runs blocks through `block` (the unit's own copy of runBlock) while s.pc
/// stays in the part, is not stopBefore (which lies outside the image) and
/// no handler has halted the program. Each block runs with the stop address
/// base - 1, which lies below base and so matches no case: once `block` is
/// inlined, the stop comparisons of its cases fold away. Returns false when
/// the first block finds no code (s.pc past the image's end), as runBlock.
/// The loop is written out here, not called: Clang's flatten inlines only
/// the calls written in the attributed function itself.
#define ZR_SH4_PART_LOOP(k, first, block)                                                                \
    ZR_SH4_DECLARE_PART_LOOP(k)                                                                          \
    ZR_SH4_FLATTEN bool zr_sh4_part_loop_##k(zr::sh4::Sh4State& s, zr::sh4::Sh4Bus& bus,                \
                                             std::uint32_t base, std::uint32_t stopBefore) {           \
        bool ran = false;                                                                                \
        while (s.pc != stopBefore && s.pc - base - (first) < zr::sh4::kPartBytes) {                     \
            if (!block(s, bus, base, base - 1u)) return ran;                                             \
            ran = true;                                                                                  \
            if (s.halted) break;                                                                         \
        }                                                                                                \
        return true;                                                                                     \
    }
