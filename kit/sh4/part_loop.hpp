#pragma once
// The loops that the build of the translated code puts around each part and
// each page (kit/cmake/generated_units.cmake writes the units that use them):
// the program's runBlock picks the part, the part's loop picks the page, and
// the page's loop runs blocks until the program counter leaves the page.
#include "sh4/image.hpp"

#include <cstddef>
#include <cstdint>

// Inlines every call in the function, and in what it inlines: a page's loop
// and the generated page function become one body. MSVC has no such
// attribute; it inlines what its own heuristics choose (the page function
// has no other caller).
#if defined(__GNUC__)
#define ZR_SH4_FLATTEN [[gnu::flatten]]
#else
#define ZR_SH4_FLATTEN
#endif
// Keeps each page's loop a function of its own: a whole part's cases as one
// body cost GCC and Clang several times the compile time.
#if defined(__GNUC__)
#define ZR_SH4_NOINLINE [[gnu::noinline]]
#elif defined(_MSC_VER)
#define ZR_SH4_NOINLINE __declspec(noinline)
#else
#define ZR_SH4_NOINLINE
#endif

namespace zr::sh4 {

/// Bytes of image per part of the translation (8192 positions).
inline constexpr std::uint32_t kPartBytes = 16384;
/// Bytes of image per page of a part (128 positions).
inline constexpr std::uint32_t kPageBytes = 256;

/// One part's loop, with runBlock's parameters and result.
using PartLoop = bool (*)(Sh4State& s, Sh4Bus& bus, std::uint32_t base, std::uint32_t stopBefore);
/// One page's loop: runs blocks from s.pc, which lies in the page, for an
/// image mapped at base.
using PageLoop = void (*)(Sh4State& s, Sh4Bus& bus, std::uint32_t base);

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

/// A part's loop over its pages' loops: the part starts `first` bytes into
/// the image and holds `bytes` bytes of it, pages[i] being the loop of its
/// page i. Runs pages while s.pc stays in the part, is not stopBefore (which
/// lies outside the image) and no handler has halted the program. Returns
/// false when the first block finds no code (s.pc odd or past the image's
/// end), as runBlock.
template <std::size_t N>
bool runPartPages(const PageLoop (&pages)[N], std::uint32_t first, std::uint32_t bytes, Sh4State& s,
                  Sh4Bus& bus, std::uint32_t base, std::uint32_t stopBefore) {
    bool ran = false;
    while (s.pc != stopBefore && s.pc - base - first < kPartBytes) {
        const std::uint32_t offset = s.pc - base - first;
        if ((offset & 1u) || offset >= bytes) return ran;
        pages[offset / kPageBytes](s, bus, base);
        ran = true;
        if (s.halted) break;
    }
    return true;
}

} // namespace zr::sh4

/// Defines the loop of page n, which holds `bytes` bytes of the image, over
/// `page` (the unit's copy of the generated page_<n>): runs blocks while
/// s.pc stays in the page's bytes, is even and no handler has halted the
/// program. Each block runs with the stop position that the generated
/// runBlock passes for a stopBefore of base - 1: ~0u, which matches no case,
/// so that once the page is inlined its stop comparisons fold away. A taken
/// branch to the same page costs one jump through the page's case table.
#define ZR_SH4_PAGE_LOOP(n, bytes, page)                                                                 \
    ZR_SH4_NOINLINE ZR_SH4_FLATTEN static void zr_sh4_page_loop_##n(zr::sh4::Sh4State& s,               \
                                                                     zr::sh4::Sh4Bus& bus,             \
                                                                     std::uint32_t base) {             \
        do {                                                                                             \
            page(s, bus, (s.pc - base) / 2u, base, ~0u);                                                 \
        } while (!s.halted && ((s.pc - base) & 1u) == 0 &&                                               \
                 s.pc - base - (n) * zr::sh4::kPageBytes < (bytes));                                     \
    }
/// Declares the loop of part k.
#define ZR_SH4_DECLARE_PART_LOOP(k)                                                                      \
    bool zr_sh4_part_loop_##k(zr::sh4::Sh4State& s, zr::sh4::Sh4Bus& bus, std::uint32_t base,          \
                              std::uint32_t stopBefore);
/// Defines the loop of part k, which starts `first` bytes into the image and
/// holds `bytes` bytes of it, over the loops of its pages (the rest of the
/// arguments, in order): see runPartPages.
#define ZR_SH4_PART_LOOP(k, first, bytes, ...)                                                           \
    ZR_SH4_DECLARE_PART_LOOP(k)                                                                          \
    bool zr_sh4_part_loop_##k(zr::sh4::Sh4State& s, zr::sh4::Sh4Bus& bus, std::uint32_t base,          \
                              std::uint32_t stopBefore) {                                                \
        static constexpr zr::sh4::PageLoop pages[] = {__VA_ARGS__};                                      \
        return zr::sh4::runPartPages(pages, (first), (bytes), s, bus, base, stopBefore);                \
    }
