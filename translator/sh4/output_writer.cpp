#include "translator/sh4/output_writer.hpp"

#include "translator/sh4/text_forms.hpp"
#include "translator/sh4/translate.hpp"
#include "translator/sh4/word_cases.hpp"

#include <algorithm>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

namespace dm::translator {

#ifndef DM_TRANSLATOR_IDENTITY
#error "the build names the translator: DM_TRANSLATOR_IDENTITY"
#endif
// The header's extern declaration gives this const object external linkage; without it the name
// would be local to this unit.
const std::string_view kTranslatorIdentity = DM_TRANSLATOR_IDENTITY;

namespace {

// Leaves namespace dm::image open; the last closing brace of each generated source ends it.
constexpr std::string_view kHeader =
    "#include \"sh4/image.hpp\"\n"
    "#include \"sh4/mac.hpp\"\n"
    "#include \"sh4/fpu_ops.hpp\"\n"
    "#include <stdexcept>\n"
    "namespace dm::image {\n"
    "using namespace zr::sh4;\n";

constexpr std::string_view kParameters =
    "(Sh4State& s, Sh4Bus& bus, unsigned index, std::uint32_t alias, std::uint32_t stop)";

constexpr std::string_view kFastParameters = "(Sh4State& s, Sh4Bus& bus, unsigned index, std::uint32_t alias)";

constexpr std::size_t kStreamBuffer = 1u << 20;

/// A binary output file that throws on every failed write, flush or close.
class OutputFile {
public:
    explicit OutputFile(const std::filesystem::path& path)
        : buffer_(std::make_unique<char[]>(kStreamBuffer)) {
        // Set before the open, because libstdc++ ignores a buffer given to a file that is already
        // open.
        stream_.rdbuf()->pubsetbuf(buffer_.get(), kStreamBuffer);
        stream_.open(path, std::ios::binary | std::ios::out | std::ios::trunc);
        if (!stream_.is_open()) throw std::runtime_error("cannot create " + pathText(path));
        // Switched on only after the open check, so that a failed open is reported with its path.
        stream_.exceptions(std::ios::failbit | std::ios::badbit);
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    std::ostream& stream() { return stream_; }

    // Has to be called on the success path: the destructor of std::ofstream closes the file too,
    // but swallows a failure to write the last buffered bytes.
    void close() {
        stream_.flush();
        stream_.close();
    }

private:
    // Declared before stream_ and so destroyed after it, as the stream may still write from this
    // memory in its destructor.
    std::unique_ptr<char[]> buffer_;
    std::ofstream stream_;
};

// A case, with a failure while writing it prefixed by its byte offset.
void writeCaseAt(std::ostream& os, const PageRows& rows, std::size_t position, Frame frame) {
    try {
        writeCase(os, rows, position, frame);
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(hexLiteral(static_cast<std::uint32_t>(position * 2u)) + ": " + error.what());
    }
}

/// The page function of the positions [first, end), all within rows, in a frame.
void writePage(std::ostream& os, const PageRows& rows, std::size_t page, std::size_t first, std::size_t end,
               Frame frame) {
    os << "static void page_" << Dec{page} << (frame == Frame::specified ? kParameters : kFastParameters) << " {\n";
    // The generated page works on a local copy of the flag t, which has to be stored back before
    // the page is left. The index is image-wide, so the remainder picks the label: position 200 in
    // a page of 128 is case 72.
    os << "auto& r = s.r; bool t = s.t();\nswitch (index % " << Dec{pagePositions(frame)} << ") {\n";
    if (frame == Frame::fast) os << "default: return runFromNonEntry(s, bus, index, alias);\n";
    for (std::size_t position = first; position < end; ++position) writeCaseAt(os, rows, position, frame);
    // Running off the last case leaves pc just after the page, as a byte address: end 8193 gives
    // alias + 0x4002u.
    os << "}\ns.pc = alias + " << Hex{static_cast<std::uint32_t>(end * 2u)} << "; s.set_t(t);\n}\n";
}

/// The streams of one part: its specified file and its fast form.
struct PartStreams {
    std::ostream& specified;
    std::ostream& fast;
    std::ostream& dynamic;
    CoverageCounters& counters;
    const EntryPoints& entries;
};

/// One fast page and the specified pages that it covers, from one decoding
/// of its positions; each position is counted once, with the specified text.
void writePages(const PartStreams& out, std::span<const std::uint16_t> image, std::size_t fastPage) {
    const std::size_t fastPositions = pagePositions(Frame::fast);
    const std::size_t specifiedPositions = pagePositions(Frame::specified);
    const std::size_t first = fastPage * fastPositions;
    const std::size_t end = std::min(first + fastPositions, image.size());
    const PageRows rows(image, first, end, &out.entries);
    // The fast page size has to be a multiple of the specified one, or specified pages would not
    // start on their own boundaries. Fast page 32 starts at position 8192 and covers specified
    // pages 64 and 65, or less where the image ends.
    for (std::size_t pageFirst = first; pageFirst < end; pageFirst += specifiedPositions) {
        const std::size_t pageEnd = std::min(pageFirst + specifiedPositions, end);
        writePage(out.specified, rows, pageFirst / specifiedPositions, pageFirst, pageEnd, Frame::specified);
        for (std::size_t position = pageFirst; position < pageEnd; ++position) {
            countPosition(out.dynamic, rows.row(position), position, out.counters);
        }
    }
    writePage(out.fast, rows, fastPage, first, end, Frame::fast);
}

void writePart(const std::filesystem::path& folder, std::ostream& dispatch, std::ostream& dynamic,
               std::span<const std::uint16_t> image, const EntryPoints& entries, std::size_t part,
               CoverageCounters& counters) {
    const std::size_t first = part * kPartPositions;
    const std::size_t end = std::min(first + kPartPositions, image.size());
    const std::string name = "part_" + std::to_string(part) + ".cpp";
    OutputFile specified(folder / name);
    OutputFile fast(folder / kFastFolder / name);
    specified.stream() << kHeader;
    fast.stream() << kHeader;
    const PartStreams out{specified.stream(), fast.stream(), dynamic, counters, entries};
    const std::size_t fastPositions = pagePositions(Frame::fast);
    for (std::size_t page = first / fastPositions; page * fastPositions < end; ++page) writePages(out, image, page);
    // The kit defines each part's function over the fast pages itself, and
    // runs its words through words.cpp where a run must stop exactly.
    writePartWords(fast.stream(), image, first, end);
    fast.stream() << "}\n";
    fast.close();
    const std::size_t specifiedPositions = pagePositions(Frame::specified);
    std::ostream& os = specified.stream();
    os << "void part_" << Dec{part} << kParameters << " {\nswitch(index / " << Dec{specifiedPositions} << ") {\n";
    for (std::size_t page = first / specifiedPositions; page * specifiedPositions < end; ++page) {
        os << "case " << Dec{page} << ": return page_" << Dec{page} << "(s,bus,index,alias,stop);\n";
    }
    os << "}\n}\n}\n";
    specified.close();
    dispatch << "void part_" << Dec{part} << kParameters << ";\n";
}

// The generated runBlock returns false and runs nothing when base is not a multiple of 4, or when
// pc is below base, at an odd offset or past the image. Otherwise offset / 16384 picks the part
// and offset / 2 is the position: 0x4002 goes to part 1 with index 8193. For an image of no words
// the limit is 0x0u, which refuses every pc.
void writeRunBlock(std::ostream& dispatch, std::size_t words, std::size_t parts) {
    dispatch << "bool runBlock(Sh4State& s, Sh4Bus& bus, std::uint32_t base, std::uint32_t stopBefore) {\n"
             << "if ((base & 3u) || s.pc < base) return false;\n"
             << "const unsigned offset = s.pc - base;\nif ((offset & 1u) || offset >= "
             << Hex{static_cast<std::uint32_t>(words * 2u)} << ") return false;\n"
             << "switch(offset / " << Dec{kPartPositions * 2u} << ") {\n";
    for (std::size_t part = 0; part < parts; ++part) {
        dispatch << "case " << Dec{part} << ": part_" << Dec{part}
                 << "(s,bus,offset / 2,base,stopBefore-base); return true;\n";
    }
    dispatch << "}\nreturn false;\n}\n}\n";
}

/// The specified text of each word of the image, for the kit's exact stops.
void writeWordFiles(const std::filesystem::path& fast, std::span<const std::uint16_t> image) {
    const WordCases cases(image);
    for (unsigned high = 0; high < kWordFiles; ++high) {
        OutputFile file(fast / ("words_" + std::to_string(high) + ".cpp"));
        cases.writeRuns(file.stream(), high);
        file.close();
    }
    OutputFile loop(fast / kWordsFile);
    cases.writeLoop(loop.stream());
    loop.close();
}

/// What the kit checks before it builds the fast form: the form's number,
/// and the translator that wrote it.
void writeFastForm(const std::filesystem::path& folder) {
    OutputFile file(folder / kFastFolder / kFastFormFile);
    file.stream() << "form=" << Dec{kFastForm} << "\ntranslator=" << kTranslatorIdentity << '\n';
    file.close();
}

void writeCoverage(const std::filesystem::path& folder, std::size_t words, const CoverageCounters& counters) {
    // Written under another name and renamed once closed, so that coverage.txt does not appear
    // with partial contents.
    const std::filesystem::path pending = folder / "coverage.pending";
    {
        OutputFile file(pending);
        file.stream() << "image_words=" << Dec{words} << "\ntranslated_positions=" << Dec{counters.translated_positions}
                      << "\nillegal_encodings=" << Dec{counters.illegal_encodings}
                      << "\ninvalid_delay_slots=" << Dec{counters.invalid_delay_slots}
                      << "\ndynamic_transfer_positions=" << Dec{counters.dynamic_transfer_positions} << '\n';
        file.close();
    }
    std::filesystem::rename(pending, folder / "coverage.txt");
}

} // namespace

void writeOutput(std::span<const std::uint16_t> image, const std::filesystem::path& folder) {
    OutputFile dispatch(folder / "dispatch.cpp");
    OutputFile dynamic(folder / "dynamic.tsv");
    dynamic.stream() << "image_byte_offset\toperation\n";
    dispatch.stream() << kHeader;
    std::filesystem::create_directory(folder / kFastFolder);
    CoverageCounters counters;
    const EntryPoints entries(image);
    const std::size_t parts = (image.size() + kPartPositions - 1) / kPartPositions;
    for (std::size_t part = 0; part < parts; ++part) {
        writePart(folder, dispatch.stream(), dynamic.stream(), image, entries, part, counters);
    }
    writeRunBlock(dispatch.stream(), image.size(), parts);
    dispatch.close();
    writeWordFiles(folder / kFastFolder, image);
    dynamic.close();
    writeFastForm(folder);
    writeCoverage(folder, image.size(), counters);
}

} // namespace dm::translator
