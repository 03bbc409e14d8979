#include "translator/sh4/word_cases.hpp"

#include "translator/sh4/page_rows.hpp"
#include "translator/sh4/text_forms.hpp"
#include "translator/sh4/translate.hpp"

#include <algorithm>
#include <array>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace dm::translator {

namespace {

constexpr std::uint16_t kNop = 0x0009;
constexpr std::uint16_t kRts = 0x000B;
constexpr std::size_t kWords = 0x10000;
// The two positions at which every word is written; any two would do.
constexpr std::size_t kNearPosition = 0x4000;
constexpr std::size_t kFarPosition = 0x14000;
constexpr std::string_view kLeave = "s.pc = target; s.set_t(t); return;\n";
constexpr std::string_view kSlotCall = "runSlot(s, bus, alias, o + 2u, t, slot);\n";

// What a word does to a block, as words.cpp's table holds it.
enum WordKind : unsigned {
    kFallsThrough = 0,  ///< an instruction: the block goes on with the next position
    kIllegal = 1,       ///< no row accepts it: its text throws
    kEnds = 2,          ///< a trap or a transfer without a slot: its text returns
    kDelayed = 3,       ///< a transfer with a slot, which must be valid before anything runs
    kSlotAllowed = 4,   ///< added: the word may stand in a delay slot
};

/// Replaces every "(alias + 0x...u)" of text by the same address counted
/// from o, the byte offset at which the text was written.
std::string relativeToOffset(std::string_view text, std::uint32_t offset) {
    constexpr std::string_view kAddress = "(alias + 0x";
    std::string out;
    std::size_t at = 0;
    for (std::size_t found; (found = text.find(kAddress, at)) != std::string_view::npos;) {
        const std::size_t digits = found + kAddress.size();
        const std::size_t close = text.find("u)", digits);
        if (close == std::string_view::npos) throw std::runtime_error("an address without its end in a word's text");
        const std::uint32_t address = static_cast<std::uint32_t>(std::stoul(std::string(text.substr(digits, close - digits)), nullptr, 16));
        out.append(text.substr(at, found - at)).append("(alias + o + ").append(hexLiteral(address - offset)).append(")");
        at = close + 2;
    }
    out.append(text.substr(at));
    return out;
}

/// Writes words at chosen positions of an image that is otherwise empty.
class Writer {
public:
    Writer() : image_(kFarPosition + 4, kNop) {}

    /// The specified case body of w at `position`, followed by `next`.
    std::string body(std::uint16_t w, std::uint16_t next, std::size_t position) {
        image_[position] = w;
        image_[position + 1] = next;
        const PageRows rows(image_, position, position + 1);
        std::ostringstream text;
        writeCaseBody(text, rows, position, Frame::specified);
        return relativeToOffset(text.str(), static_cast<std::uint32_t>(position * 2u));
    }

    /// The statements of w in a delay slot at `position`.
    std::string slot(std::uint16_t w, std::size_t position) {
        std::ostringstream text;
        emitInstruction(text, w, static_cast<std::uint32_t>(position * 2u), true);
        return relativeToOffset(text.str(), static_cast<std::uint32_t>(position * 2u));
    }

    /// One text for both positions, or a failure naming the word.
    template <typename Write>
    std::string same(std::uint16_t w, unsigned remainder, Write write) {
        const std::size_t step = remainder / 2u;
        std::string near = write(kNearPosition + step);
        if (near != write(kFarPosition + step)) {
            throw std::runtime_error(hexLiteral(w) + ": its text depends on its position");
        }
        return near;
    }

private:
    std::vector<std::uint16_t> image_;
};

Writer& writer() {
    static Writer instance;
    return instance;
}

unsigned kindOf(std::uint16_t w) {
    const std::array<std::uint16_t, 2> words{w, kNop};
    const PageRows rows(words, 0, 1);
    const PositionRow& row = rows.row(0);
    unsigned kind = kFallsThrough;
    switch (row.kind) {
    case PositionKind::illegal: kind = kIllegal; break;
    case PositionKind::trap: kind = kEnds; break;
    case PositionKind::transfer: kind = row.entry->delayed ? kDelayed : kEnds; break;
    case PositionKind::badSlot:
    case PositionKind::instruction: break;
    }
    if (allowedInDelaySlot(row.entry, w)) kind |= kSlotAllowed;
    return kind;
}

// The word's body for both remainders modulo 4, one text when they agree.
void writeBody(std::ostream& os, std::uint16_t w) {
    const std::array<std::string, 2> texts{positionFreeBody(w, 0), positionFreeBody(w, 2)};
    if (texts[0] == texts[1]) {
        os << texts[0];
    } else {
        os << "if ((o & 2u) == 0u) {\n" << texts[0] << "} else {\n" << texts[1] << "}\n";
    }
}

constexpr std::string_view kRunParameters =
    "(Sh4State& s, Sh4Bus& bus, std::uint32_t alias, std::uint32_t o, bool& t, std::uint16_t w, std::uint16_t slot)";
constexpr std::string_view kSlotParameters =
    "(Sh4State& s, Sh4Bus& bus, std::uint32_t alias, std::uint32_t o, bool& t, std::uint16_t w)";
constexpr std::string_view kFileHead =
    "#include \"sh4/image.hpp\"\n#include \"sh4/mac.hpp\"\n#include \"sh4/fpu_ops.hpp\"\n#include <stdexcept>\n"
    "namespace dm::image::words {\nusing namespace zr::sh4;\n";

} // namespace

WordCases::WordCases(std::span<const std::uint16_t> image) : kinds_(kWords), present_(kWords, false) {
    for (std::size_t w = 0; w < kWords; ++w) kinds_[w] = kindOf(static_cast<std::uint16_t>(w));
    for (const std::uint16_t w : image) present_[w] = true;
    illegal_ = positionFreeBody(0xFFFF, 0);
    badSlot_ = writer().same(kRts, 0, [&](std::size_t p) { return writer().body(kRts, kRts, p); });
}

void WordCases::writeRuns(std::ostream& os, unsigned high) const {
    os << "// The SH-4 words " << Hex{high << 12} << " to " << Hex{(high << 12) | 0xFFFu}
       << ": each one's specified text, for a position at byte offset o; written by dm-recomp.\n"
       << kFileHead << "void runSlot" << kSlotParameters << ";\n"
       << "void run_" << Dec{high} << kRunParameters << " {\nauto& r = s.r;\nswitch (w) {\n";
    for (std::uint32_t w = high << 12; w < ((high + 1u) << 12); ++w) {
        if (!present_[w]) continue;
        if ((kinds_[w] & 3u) == kIllegal) {
            if (positionFreeBody(static_cast<std::uint16_t>(w), 0) != illegal_) {
                throw std::runtime_error(hexLiteral(w) + ": an illegal word with a text of its own");
            }
            continue;
        }
        os << "case " << Hex{w} << ": {\n";
        writeBody(os, static_cast<std::uint16_t>(w));
        os << "}\nreturn;\n";
    }
    os << "default: {\n" << illegal_ << "}\n}\n}\n}\n";
}

void WordCases::writeLoop(std::ostream& os) const {
    os << "// Runs the specified text of a part's words, from the texts of every SH-4 word; written by dm-recomp.\n"
       << kFileHead;
    for (unsigned high = 0; high < kWordFiles; ++high) os << "void run_" << Dec{high} << kRunParameters << ";\n";
    os << "void run" << kRunParameters << " {\nswitch (w >> 12) {\n";
    for (unsigned high = 0; high < kWordFiles; ++high) {
        os << "case " << Dec{high} << ": return run_" << Dec{high} << "(s, bus, alias, o, t, w, slot);\n";
    }
    os << "}\n}\n";
    // A slot word's statements are its ordinary ones, but for the words whose
    // text in a slot differs (sleep: the runtime's hook instead of a trap).
    os << "void runSlot" << kSlotParameters << " {\nauto& r = s.r;\n(void)r;\nswitch (w) {\n";
    for (std::uint32_t w = 0; w < kWords; ++w) {
        if (!present_[w] || !(kinds_[w] & kSlotAllowed)) continue;
        const auto word = static_cast<std::uint16_t>(w);
        const std::string slot = writer().same(word, 0, [&](std::size_t p) { return writer().slot(word, p); });
        if ((kinds_[w] & 3u) == kFallsThrough && slot == positionFreeBody(word, 0)) continue;
        os << "case " << Hex{w} << ": {\n" << slot << "}\nreturn;\n";
    }
    os << "}\nrun(s, bus, alias, o, t, w, 0);\n}\n";
    os << "// What each word does to a block: 0 goes on, 1 throws, 2 ends it, 3 ends it after a slot; 4 added: may stand in a slot.\n"
          "const std::uint8_t kinds[65536] = {\n";
    for (std::size_t w = 0; w < kWords; ++w) os << Dec{kinds_[w]} << (w % 32u == 31u ? ",\n" : ",");
    os << "};\n}\n"
          "namespace dm::image {\n"
          "void runSpecifiedWords(const std::uint16_t* words, unsigned first, unsigned count, unsigned length,\n"
          "                       zr::sh4::Sh4State& s, zr::sh4::Sh4Bus& bus, unsigned index, std::uint32_t alias, std::uint32_t stop) {\n"
          "using words::kinds;\n"
          "bool t = s.t();\n"
          "const unsigned pageEnd = (index / 128u + 1u) * 128u;\n"
          "const unsigned end = pageEnd < first + count ? pageEnd : first + count;\n"
          "for (unsigned i = index; i < end; ++i) {\n"
          "const std::uint32_t o = i * 2u;\n"
          "if (stop == o) { s.pc = alias + o; s.set_t(t); return; }\n"
          "const std::uint16_t w = words[i - first];\n"
          "const unsigned kind = kinds[w] & 3u;\n"
          "if (kind == 3u) {\n"
          "if (i + 1u - first >= length || !(kinds[words[i + 1u - first]] & 4u)) {\n"
       << badSlot_
       << "}\n"
          "return words::run(s, bus, alias, o, t, w, words[i + 1u - first]);\n"
          "}\n"
          "words::run(s, bus, alias, o, t, w, 0);\n"
          "if (kind != 0u) return;\n"
          "}\n"
          "s.pc = alias + end * 2u; s.set_t(t);\n"
          "}\n"
          "}\n";
}

std::string positionFreeBody(std::uint16_t w, unsigned remainder) {
    const bool delayed = (kindOf(w) & 3u) == kDelayed;
    std::string text = writer().same(w, remainder, [&](std::size_t p) { return writer().body(w, kNop, p); });
    if (!delayed) return text;
    // The slot (a nop here) wrote nothing: the call of the real one goes
    // where it stood, before the transfer leaves.
    if (text.size() < kLeave.size() || text.compare(text.size() - kLeave.size(), kLeave.size(), kLeave) != 0) {
        throw std::runtime_error(hexLiteral(w) + ": a delayed transfer that does not end by leaving");
    }
    text.insert(text.size() - kLeave.size(), kSlotCall);
    return text;
}

void writePartWords(std::ostream& os, std::span<const std::uint16_t> image, std::size_t first, std::size_t end) {
    const std::size_t last = std::min(end + 1, image.size());
    os << "static const std::uint16_t part_words[] = {\n";
    for (std::size_t position = first; position < last; ++position) {
        os << Hex{image[position]} << ((position - first) % 16u == 15u ? ",\n" : ",");
    }
    os << "};\n";
}

} // namespace dm::translator
