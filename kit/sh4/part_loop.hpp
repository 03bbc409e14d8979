#pragma once
// The loops that the build of the translated code puts around each part and
// each page (kit/cmake/generated_units.cmake writes the units that use them).
// The generated runBlock (dispatch.cpp) picks the part and calls its
// dm::image::part_<k>, which each unit defines as the part's loop: it picks
// the page, and the page's loop runs blocks until the program counter leaves
// the page.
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

// Hides a value from the optimiser, so that nothing computed from it moves
// out of the loop iteration that computes it.
#if defined(__GNUC__)
#define ZR_SH4_OPAQUE(value) __asm__ volatile("" : "+r"(value))
#else
#define ZR_SH4_OPAQUE(value) ((void)0)
#endif

namespace zr::sh4 {

/// One page's loop: runs blocks from s.pc, which lies in the page, for an
/// image mapped at alias.
using PageLoop = void (*)(Sh4State& s, Sh4Bus& bus, std::uint32_t alias);
/// The generated part_<k> (and page_<n>): runs one block from position
/// `index` of an image mapped at alias, stopping before byte offset `stop`.
using GeneratedBlocks = void (*)(Sh4State& s, Sh4Bus& bus, unsigned index, std::uint32_t alias, std::uint32_t stop);

/// Where a part lies in the image: it starts `first` bytes in and holds
/// `bytes` bytes of the image, in pages of `pageBytes`.
struct PartLayout {
    std::uint32_t first;
    std::uint32_t bytes;
    std::uint32_t pageBytes;
};

/// A part's loop, with the generated part function's parameters; s.pc lies
/// in the part (the generated runBlock has checked it). Runs blocks while
/// s.pc stays in the part's bytes, is even, is not the stop offset, no
/// handler has halted the program and the budget lasts. While `stop` lies outside the part no
/// block can reach it, so the page loops run, whose blocks compare against a
/// stop that matches nothing; when it lies inside, every block runs through
/// the generated part function with the real stop, and ends exactly there.
template <std::size_t N>
void runPart(const PageLoop (&pages)[N], GeneratedBlocks blocks, const PartLayout& part, Sh4State& s,
             Sh4Bus& bus, std::uint32_t alias, std::uint32_t stop) {
    const bool stopsInPart = stop - part.first < part.bytes && (stop & 1u) == 0;
    std::uint32_t offset = s.pc - alias;
    do {
        if (stopsInPart) blocks(s, bus, offset / 2u, alias, stop);
        else pages[(offset - part.first) / part.pageBytes](s, bus, alias);
        offset = s.pc - alias;
    } while (!s.halted && s.budget > 0 && offset != stop && (offset & 1u) == 0 && offset - part.first < part.bytes);
}

} // namespace zr::sh4

namespace dm::image {
/// One block of the specified text from position `index`, ending exactly
/// at the stop offset, over the words of the part that holds it: `words`
/// holds the `count` positions from `first` on, and the position after
/// them when it lies in the image (`length` words in all). The fast form's
/// words.cpp defines it, over every SH-4 word's specified text.
void runSpecifiedWords(const std::uint16_t* words, unsigned first, unsigned count, unsigned length,
                       zr::sh4::Sh4State& s, zr::sh4::Sh4Bus& bus, unsigned index, std::uint32_t alias,
                       std::uint32_t stop);
} // namespace dm::image

/// Defines the loop of page n, which starts `first` bytes into the image and
/// holds `bytes` bytes of it, around `call`, a call of the unit's copy of a
/// generated page function that runs one block from s.pc: runs blocks while
/// s.pc stays in the page's bytes, is even, no handler has halted the
/// program and the budget (Sh4State::budget) lasts, taking one per block.
/// The alias reaches each block as pageAlias, through
/// ZR_SH4_OPAQUE: the addresses of a page's constant loads depend on it
/// alone, and Clang would otherwise compute every one of them (and keep them
/// on the stack) each time the loop is entered, which costs more than the
/// loads themselves when control enters and leaves the page often.
#define ZR_SH4_PAGE_LOOP_AROUND(n, first, bytes, call)                                                   \
    ZR_SH4_NOINLINE ZR_SH4_FLATTEN static void zr_sh4_page_loop_##n(zr::sh4::Sh4State& s,                \
                                                                     zr::sh4::Sh4Bus& bus,               \
                                                                     std::uint32_t alias) {              \
        do {                                                                                             \
            std::uint32_t pageAlias = alias;                                                             \
            ZR_SH4_OPAQUE(pageAlias);                                                                    \
            call;                                                                                        \
        } while (!s.halted && --s.budget > 0 && ((s.pc - alias) & 1u) == 0 &&                           \
                 s.pc - alias - (first) < (bytes));                                                      \
    }
/// The loop of page n over the specified page function `page`: each block
/// runs with the stop position ~0u, which matches no case, so that once the
/// page is inlined its stop comparisons fold away.
#define ZR_SH4_PAGE_LOOP(n, first, bytes, page)                                                          \
    ZR_SH4_PAGE_LOOP_AROUND(n, first, bytes, page(s, bus, (s.pc - alias) / 2u, pageAlias, ~0u))
/// The loop of page n over the fast form's page function `page`, which has
/// no stop position.
#define ZR_SH4_FAST_PAGE_LOOP(n, first, bytes, page)                                                     \
    ZR_SH4_PAGE_LOOP_AROUND(n, first, bytes, page(s, bus, (s.pc - alias) / 2u, pageAlias))
/// Defines dm::image::part_<k>, which dispatch.cpp declares and its runBlock
/// calls, as the loop of the part that starts `first` bytes into the image
/// and holds `bytes` of it in pages of `pageBytes`, over the loops of its
/// pages (the rest of the arguments, in order) and, for a stop inside the
/// part, zr_sh4_part_stops_<k> (ZR_SH4_PART_STOPS): see runPart.
#define ZR_SH4_PART(k, first, bytes, pageBytes, ...)                                                     \
    ZR_SH4_DECLARE_PART_STOPS(k)                                                                         \
    namespace dm::image {                                                                                \
    void part_##k(zr::sh4::Sh4State& s, zr::sh4::Sh4Bus& bus, unsigned, std::uint32_t alias,             \
                  std::uint32_t stop) {                                                                  \
        static constexpr zr::sh4::PageLoop pages[] = {__VA_ARGS__};                                      \
        static constexpr zr::sh4::PartLayout part{(first), (bytes), (pageBytes)};                        \
        zr::sh4::runPart(pages, zr_sh4_part_stops_##k, part, s, bus, alias, stop);                       \
    }                                                                                                    \
    }
/// Declares zr_sh4_part_stops_<k> (ZR_SH4_PART_STOPS), which each part's unit
/// calls and its stop unit defines.
#define ZR_SH4_DECLARE_PART_STOPS(k)                                                                     \
    void zr_sh4_part_stops_##k(zr::sh4::Sh4State& s, zr::sh4::Sh4Bus& bus, unsigned index,               \
                               std::uint32_t alias, std::uint32_t stop);
/// Defines runFromNonEntry for the fast pages of part k, which call it for
/// a position that has no case of its own: one block from there, through
/// the specified text of its words (zr_sh4_part_stops_<k> with the stop
/// that matches no position), up to its next transfer; the page's loop
/// then goes on from where that left s.pc. Written inside the unit's namespace, before the
/// fast form's text, whose page functions find it there.
#define ZR_SH4_NON_ENTRY(k)                                                                              \
    namespace dm::image {                                                                                \
    ZR_SH4_NOINLINE static void runFromNonEntry(zr::sh4::Sh4State& s, zr::sh4::Sh4Bus& bus,              \
                                                unsigned index, std::uint32_t alias) {                   \
        zr_sh4_part_stops_##k(s, bus, index, alias, ~0u);                                                \
    }                                                                                                    \
    }
/// Defines zr_sh4_part_stops_<k> for a fast part over `words`, the
/// translator's table of the part's words, whose first position is `first`
/// and which holds `count` positions of the part (and the next one when it
/// lies in the image): one block from position `index` through
/// runSpecifiedWords, ending exactly at the stop.
#define ZR_SH4_PART_WORDS(k, first, count, words)                                                        \
    void zr_sh4_part_stops_##k(zr::sh4::Sh4State& s, zr::sh4::Sh4Bus& bus, unsigned index,               \
                               std::uint32_t alias, std::uint32_t stop) {                                \
        dm::image::runSpecifiedWords((words), (first), (count), sizeof(words) / sizeof((words)[0]), s, bus,  \
                                     index, alias, stop);                                                \
    }
/// Defines zr_sh4_part_stops_<k> for a part built from the specified files
/// over `blocks` (a copy of the generated part_<k>): one block from
/// position `index`, ending exactly at the stop. It lives in a unit of its
/// own, compiled without optimisation: it runs only for a stop inside the
/// part, and a second optimised copy of the part's code would cost as much
/// compile time again.
#define ZR_SH4_PART_STOPS(k, blocks)                                                                     \
    void zr_sh4_part_stops_##k(zr::sh4::Sh4State& s, zr::sh4::Sh4Bus& bus, unsigned index,               \
                               std::uint32_t alias, std::uint32_t stop) {                                \
        blocks(s, bus, index, alias, stop);                                                              \
    }
