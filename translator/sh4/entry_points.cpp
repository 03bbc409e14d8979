#include "translator/sh4/entry_points.hpp"

#include "translator/sh4/opcode_table.hpp"

#include <algorithm>
#include <utility>

namespace dm::translator {

namespace {

// SH-4 addresses repeat every 512 MiB (the cached, uncached and user views
// of the same memory), so an address names an image position by its low 29
// bits.
constexpr std::uint32_t kAddressMask = 0x1FFFFFFFu;
// How far before a jsr or jmp the load of its register from a constant pool
// is looked for, and before a braf the mova of its table.
constexpr std::size_t kLookBack = 8;
// The longest switch table read.
constexpr std::size_t kTableEntries = 1024;
// How many called addresses vote for a load address, and how many of the
// most voted-for addresses are then scored.
constexpr std::size_t kAnchors = 16;
constexpr std::size_t kCandidates = 4;


bool isTransfer(std::uint16_t w) {
    const unsigned top = w >> 12;
    return top == 0xA || top == 0xB || (w & 0xF900u) == 0x8900u || (w & 0xF0DFu) == 0x0003u ||
           (w & 0xF0DFu) == 0x400Bu || w == 0x000Bu || w == 0x002Bu;
}

// The byte offset of the constant that mov.l @(disp,PC) or mova at `position` reads.
std::size_t pcRelativeLong(std::size_t position, std::uint16_t w) {
    return ((position * 2u) & ~std::size_t{3}) + 4u + (w & 0xFFu) * 4u;
}

// How compiled functions begin: sts.l PR,@-R15; mov.l Rm,@-R15 for a saved
// register (R8 to R14); sts.l MACH or MACL,@-R15; fmov.s FRm,@-R15; add
// #-imm,R15.
bool startsFunction(std::uint16_t w) {
    if (w == 0x4F22u || w == 0x4F02u || w == 0x4F12u) return true;
    if ((w & 0xFF0Fu) == 0x2F06u && ((w >> 4) & 0xFu) >= 8u && ((w >> 4) & 0xFu) <= 14u) return true;
    if ((w & 0xFF0Fu) == 0xFF0Bu) return true;
    return (w & 0xFF80u) == 0x7F80u;
}

class ImageWords {
public:
    explicit ImageWords(std::span<const std::uint16_t> image) : image_(image) {}

    std::size_t bytes() const { return image_.size() * 2u; }
    bool holds(std::size_t byte, std::size_t size) const { return byte + size <= bytes(); }

    std::uint32_t read32(std::size_t byte) const {
        return image_[byte / 2u] | static_cast<std::uint32_t>(image_[byte / 2u + 1u]) << 16;
    }
    // A table entry of 1, 2 or 4 bytes at `byte`, sign-extended as mov.b,
    // mov.w and mov.l load it.
    std::int64_t readSigned(std::size_t byte, unsigned size) const {
        const std::uint16_t word = image_[byte / 2u];
        switch (size) {
        case 1: return static_cast<std::int8_t>(byte & 1u ? word >> 8 : word & 0xFFu);
        case 2: return static_cast<std::int16_t>(word);
        default: return static_cast<std::int32_t>(read32(byte));
        }
    }

private:
    std::span<const std::uint16_t> image_;
};

// The constant that the register of a jsr or jmp at `position` was loaded
// with from a constant pool just before it, if it was.
std::optional<std::uint32_t> calledConstant(std::span<const std::uint16_t> image, std::size_t position) {
    const ImageWords words(image);
    const unsigned n = splitOperands(image[position]).n;
    for (std::size_t q = position; q-- > 0 && position - q <= kLookBack;) {
        const std::uint16_t w = image[q];
        if (isTransfer(w)) return std::nullopt;
        if ((w & 0xF000u) != 0xD000u || splitOperands(w).n != n) continue;
        const std::size_t pool = pcRelativeLong(q, w);
        if (!words.holds(pool, 4)) return std::nullopt;
        return words.read32(pool);
    }
    return std::nullopt;
}

} // namespace

EntryPoints::EntryPoints(std::span<const std::uint16_t> image) : entries_(image.size(), false) {
    const ImageWords words(image);
    std::vector<std::uint32_t> called;
    // The destinations of braf through the table that a mova before it
    // addresses: entries of the size that the load between them reads,
    // added to the address after the slot, up to the first that leaves
    // the image.
    const auto addTable = [&](std::size_t position) {
        unsigned size = 4;
        for (std::size_t q = position; q-- > 0 && position - q <= kLookBack;) {
            const std::uint16_t w = image[q];
            if (isTransfer(w)) return;
            if ((w & 0xF00Fu) == 0x000Cu) size = 1;
            if ((w & 0xF00Fu) == 0x000Du) size = 2;
            if ((w & 0xF00Fu) == 0x000Eu) size = 4;
            if ((w & 0xFF00u) != 0xC700u) continue;
            const std::size_t table = pcRelativeLong(q, w);
            for (std::size_t i = 0; i < kTableEntries && words.holds(table + i * size, size); ++i) {
                const std::int64_t target = static_cast<std::int64_t>(position * 2u + 4u) +
                                            words.readSigned(table + i * size, size);
                if (target < 0 || (target & 1) || static_cast<std::size_t>(target) >= words.bytes()) return;
                add(static_cast<std::size_t>(target) / 2u);
            }
            return;
        }
    };
    for (std::size_t p = 0; p < image.size(); ++p) {
        const std::uint16_t w = image[p];
        const unsigned top = w >> 12;
        if ((w & 0xF900u) == 0x8900u) {  // bt, bf, bt/s, bf/s
            add(p + 2u + static_cast<std::size_t>(splitOperands(w).imm8));
            if (w & 0x0400u) add(p + 2u);
        } else if (top == 0xA || top == 0xB) {  // bra, bsr
            add(p + 2u + static_cast<std::size_t>(splitOperands(w).disp12));
            if (top == 0xB) add(p + 2u);
        } else if ((w & 0xF0FFu) == 0x0003u) {  // bsrf
            add(p + 2u);
        } else if ((w & 0xF0FFu) == 0x0023u) {  // braf
            addTable(p);
        } else if ((w & 0xF0DFu) == 0x400Bu) {  // jsr, jmp
            if ((w & 0x20u) == 0) add(p + 2u);
            if (const auto constant = calledConstant(image, p)) called.push_back(*constant);
        } else if ((w & 0xFF00u) == 0xC300u || w == 0x001Bu) {  // trapa, sleep
            add(p + 1u);
        }
    }
    loadBase_ = inferLoadBase(image, called);
    if (!loadBase_) return;
    for (std::size_t byte = 0; words.holds(byte, 4); byte += 4) {
        const std::uint32_t offset = (words.read32(byte) - *loadBase_) & kAddressMask;
        if (offset < words.bytes() && (offset & 1u) == 0) add(offset / 2u);
    }
}

void EntryPoints::add(std::size_t position) {
    if (position >= entries_.size() || entries_[position]) return;
    entries_[position] = true;
    ++count_;
}

std::optional<std::uint32_t> inferLoadBase(std::span<const std::uint16_t> image,
                                           std::span<const std::uint32_t> calledAddresses) {
    std::vector<std::uint32_t> called(calledAddresses.begin(), calledAddresses.end());
    std::sort(called.begin(), called.end());
    called.erase(std::unique(called.begin(), called.end()), called.end());
    // A function's first instruction: one that starts a function, after one
    // that does not (a prologue saves several registers in a row).
    std::vector<bool> starts(image.size(), false);
    std::vector<std::size_t> startList;
    for (std::size_t p = 0; p < image.size(); ++p) {
        if (startsFunction(image[p]) && (p == 0 || !startsFunction(image[p - 1]))) {
            starts[p] = true;
            startList.push_back(p);
        }
    }
    const std::uint32_t bytes = static_cast<std::uint32_t>(image.size() * 2u);
    const auto score = [&](std::uint32_t base) {
        std::size_t hits = 0;
        for (const std::uint32_t address : called) {
            const std::uint32_t offset = address - base;
            if (offset < bytes && (offset & 1u) == 0 && starts[offset / 2u]) ++hits;
        }
        return hits;
    };
    // Each anchor, a called address spread over the sorted list, votes for
    // the base that puts it on each function start; the bases most voted
    // for are scored over every called address.
    std::vector<std::uint32_t> votes;
    const std::size_t anchors = std::min(kAnchors, called.size());
    for (std::size_t i = 0; i < anchors; ++i) {
        const std::uint32_t anchor = called[i * called.size() / anchors];
        for (const std::size_t start : startList) {
            const std::uint32_t base = anchor - static_cast<std::uint32_t>(start * 2u);
            if ((base & 3u) == 0) votes.push_back(base);
        }
    }
    std::sort(votes.begin(), votes.end());
    std::vector<std::pair<std::size_t, std::uint32_t>> tallies;
    for (std::size_t i = 0; i < votes.size();) {
        std::size_t j = i;
        while (j < votes.size() && votes[j] == votes[i]) ++j;
        tallies.emplace_back(j - i, votes[i]);
        i = j;
    }
    const std::size_t tried = std::min(kCandidates, tallies.size());
    const auto moreVotes = [](const auto& a, const auto& b) {
        return a.first > b.first || (a.first == b.first && a.second < b.second);
    };
    std::partial_sort(tallies.begin(), tallies.begin() + static_cast<std::ptrdiff_t>(tried), tallies.end(), moreVotes);
    std::optional<std::uint32_t> best;
    std::size_t bestHits = 0;
    for (std::size_t i = 0; i < tried; ++i) {
        const std::size_t hits = score(tallies[i].second);
        if (hits > bestHits) {
            bestHits = hits;
            best = tallies[i].second;
        }
    }
    // Most calls of compiled code go to functions that save something first;
    // a base that explains fewer than a quarter of them is a coincidence.
    if (bestHits == 0 || bestHits * 4u < called.size()) return std::nullopt;
    return best;
}

} // namespace dm::translator
