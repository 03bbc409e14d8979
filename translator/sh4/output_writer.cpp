#include "translator/sh4/output_writer.hpp"

#include "translator/sh4/text_forms.hpp"
#include "translator/sh4/translate.hpp"

#include <algorithm>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

namespace dm::translator {

namespace {

constexpr std::string_view kHeader =
    "#include \"sh4/image.hpp\"\n"
    "#include \"sh4/mac.hpp\"\n"
    "#include \"sh4/fpu_ops.hpp\"\n"
    "#include \"sh4/local_registers.hpp\"\n"
    "#include <stdexcept>\n"
    "namespace dm::image {\n"
    "using namespace zr::sh4;\n";

constexpr std::string_view kParameters =
    "(Sh4State& s, Sh4Bus& bus, unsigned index, std::uint32_t alias, std::uint32_t stop)";

constexpr std::size_t kStreamBuffer = 1u << 20;

/// A binary output file that throws on every failed write, flush or close.
class OutputFile {
public:
    explicit OutputFile(const std::filesystem::path& path)
        : buffer_(std::make_unique<char[]>(kStreamBuffer)) {
        stream_.rdbuf()->pubsetbuf(buffer_.get(), kStreamBuffer);
        stream_.open(path, std::ios::binary | std::ios::out | std::ios::trunc);
        if (!stream_.is_open()) throw std::runtime_error("cannot create " + pathText(path));
        stream_.exceptions(std::ios::failbit | std::ios::badbit);
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    std::ostream& stream() { return stream_; }

    void close() {
        stream_.flush();
        stream_.close();
    }

private:
    std::unique_ptr<char[]> buffer_;
    std::ofstream stream_;
};

void writePage(std::ostream& part, std::ostream& dynamic, std::span<const std::uint16_t> image, std::size_t page,
               CoverageCounters& counters) {
    const std::size_t first = page * kPagePositions;
    const std::size_t end = std::min(first + kPagePositions, image.size());
    part << "static void page_" << Dec{page} << kParameters << " {\n";
    part << "LocalRegisters local(s); auto& r = local.r; bool t = s.t();\nswitch (index % " << Dec{kPagePositions} << ") {\n";
    const PageScope scope = scanPage(image, first, end);
    for (std::size_t position = first; position < end; ++position) {
        try {
            translatePosition(part, dynamic, image, position, counters, scope);
        } catch (const std::runtime_error& error) {
            throw std::runtime_error(hexLiteral(static_cast<std::uint32_t>(position * 2u)) + ": " + error.what());
        }
    }
    part << "}\ns.pc = alias + " << Hex{static_cast<std::uint32_t>(end * 2u)} << "; s.set_t(t);\n}\n";
}

void writePart(const std::filesystem::path& folder, std::ostream& dispatch, std::ostream& dynamic,
               std::span<const std::uint16_t> image, std::size_t part, CoverageCounters& counters) {
    const std::size_t firstPage = part * (kPartPositions / kPagePositions);
    const std::size_t end = std::min((part + 1) * kPartPositions, image.size());
    const std::size_t endPage = (end + kPagePositions - 1) / kPagePositions;
    OutputFile file(folder / ("part_" + std::to_string(part) + ".cpp"));
    std::ostream& os = file.stream();
    os << kHeader;
    for (std::size_t page = firstPage; page < endPage; ++page) writePage(os, dynamic, image, page, counters);
    os << "void part_" << Dec{part} << kParameters << " {\nswitch(index / " << Dec{kPagePositions} << ") {\n";
    for (std::size_t page = firstPage; page < endPage; ++page) {
        os << "case " << Dec{page} << ": return page_" << Dec{page} << "(s,bus,index,alias,stop);\n";
    }
    os << "}\n}\n}\n";
    file.close();
    dispatch << "void part_" << Dec{part} << kParameters << ";\n";
}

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

void writeCoverage(const std::filesystem::path& folder, std::size_t words, const CoverageCounters& counters) {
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
    CoverageCounters counters;
    const std::size_t parts = (image.size() + kPartPositions - 1) / kPartPositions;
    for (std::size_t part = 0; part < parts; ++part) {
        writePart(folder, dispatch.stream(), dynamic.stream(), image, part, counters);
    }
    writeRunBlock(dispatch.stream(), image.size(), parts);
    dispatch.close();
    dynamic.close();
    writeCoverage(folder, image.size(), counters);
}

} // namespace dm::translator
