#pragma once
// The specified text once more, for each SH-4 word that the image holds
// instead of each position: the fast form's words*.cpp, which the kit runs
// where a run must stop at an exact position and for a block from a
// position that has no case in the fast form, so that it compiles no
// part's specified text.
//
// Each word's statements are those of the specified case of a position
// that holds it, written by the same emitters, at two positions far apart,
// and made free of the position: every address of the text that counts
// from the image's alias, "(alias + 0x...u)", becomes "(alias + o + 0x...u)"
// with o the position's byte offset at run time, and the two texts must
// then be the same. A word whose text changes with its offset modulo 4
// (the PC-relative loads that round the offset down) gets one text for
// each. The loop around them is the specified page function's frame: a
// stop test before every position, 128 positions to a page, a delayed
// transfer's slot checked before anything runs, and every transfer through
// s.pc and a return.
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dm::translator {

/// The files of the fast folder that hold the words' texts: words_<h>.cpp
/// for the words whose top four bits are h, and words.cpp, the loop.
inline constexpr std::string_view kWordsFile = "words.cpp";
inline constexpr unsigned kWordFiles = 16;

/// The body of the specified case of a position holding w, for a position
/// whose byte offset is `remainder` (0 or 2) modulo 4, with its offsets made
/// relative to o. A delayed transfer's slot is left out: the text calls
/// runSlot before its last line. Throws when the text depends on the
/// position otherwise.
std::string positionFreeBody(std::uint16_t w, unsigned remainder);

/// Every word decoded once, and the texts that the files share.
class WordCases {
public:
    /// For the words that the image holds: no other can stand at a
    /// position or in a slot.
    explicit WordCases(std::span<const std::uint16_t> image);
    /// Writes words_<high>.cpp: the bodies of the image's words from
    /// high << 12 to (high << 12) + 0xFFF.
    void writeRuns(std::ostream& os, unsigned high) const;
    /// Writes words.cpp: the table of what each word does to a block, the
    /// slot texts that differ from the ordinary ones, and
    /// runSpecifiedWords, the loop over a part's words.
    void writeLoop(std::ostream& os) const;

private:
    std::vector<unsigned> kinds_;
    std::vector<bool> present_;
    std::string illegal_;
    std::string badSlot_;
};

/// Writes the table of a part's words that runSpecifiedWords reads: the
/// positions [first, end) and the one after them when it is in the image
/// (the slot of a transfer in the part's last position).
void writePartWords(std::ostream& os, std::span<const std::uint16_t> image, std::size_t first, std::size_t end);

} // namespace dm::translator
