#pragma once
// Where control can enter straight-line code of an image from elsewhere: the
// positions that the fast form gives a case of their own. Every other
// position is reached only by falling through from the one before it, so
// its case needs no label, and the compiler sees longer runs of code.
//
// The set is a judgement over the whole image, made to be generous: a
// position left out still runs correctly (the kit runs the specified text
// from it up to the next transfer), only slower; a position put in needlessly
// costs a little compile time.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace dm::translator {

class EntryPoints {
public:
    /// Finds the entries of an image:
    /// - the constant destinations of bt, bf, bt/s, bf/s, bra and bsr, and
    ///   the position after the slot of bt/s and bf/s;
    /// - the position after the slot of bsr, bsrf and jsr (where rts comes
    ///   back), and the position after trapa and sleep;
    /// - the destinations of braf through a table that mova addresses (the
    ///   shape of a compiled switch);
    /// - every position that an aligned 32-bit word of the image names as
    ///   an address, once the image's load address is known (loadBase).
    explicit EntryPoints(std::span<const std::uint16_t> image);

    bool contains(std::size_t position) const { return position < entries_.size() && entries_[position]; }
    std::size_t count() const { return count_; }

    /// The address the image is loaded at, as the calls through constant
    /// pools show it: the base that puts most of the called addresses on
    /// a function's first instruction. None when the image does not show it.
    std::optional<std::uint32_t> loadBase() const { return loadBase_; }

private:
    void add(std::size_t position);

    std::vector<bool> entries_;
    std::size_t count_ = 0;
    std::optional<std::uint32_t> loadBase_;
};

/// The load address that puts most of `calledAddresses` (the constants that
/// jsr and jmp take from constant pools) on a position of `image` that
/// starts a function the way compiled code does (it saves PR or a register
/// on the stack, or makes room on it). Exposed for tests.
std::optional<std::uint32_t> inferLoadBase(std::span<const std::uint16_t> image,
                                           std::span<const std::uint32_t> calledAddresses);

} // namespace dm::translator
