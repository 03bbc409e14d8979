/*
 * Expands an instruction template into indented output text in one pass: plain stretches are
 * copied whole, and operand fields cut once from the instruction word replace the $ markers.
 */
#include "translator/sh4/line_template.hpp"

#include "translator/sh4/opcode_table.hpp"
#include "translator/sh4/text_forms.hpp"

namespace dm::translator {

namespace {

void emitField(std::ostream& os, char field, const Operands& ops) {
    switch (field) {
    case 'n': os << "r[" << Dec{ops.n} << ']'; break;
    case 'm': os << "r[" << Dec{ops.m} << ']'; break;
    case 'N': os << Dec{ops.n}; break;
    case 'M': os << Dec{ops.m}; break;
    case 'i':
        // Dec is given an unsigned value, so the sign is written apart: 0x80 gives -128.
        if (ops.imm8 < 0) os << '-';
        os << Dec{static_cast<std::uint64_t>(ops.imm8 < 0 ? -ops.imm8 : ops.imm8)};
        break;
    case 'h': os << Hex{ops.low8}; break;
    default: os << '$' << field; break;
    }
}

} // namespace

void emitTemplate(std::ostream& os, std::string_view text, std::uint16_t w) {
    const Operands ops = splitOperands(w);
    os.write("    ", 4);
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '$' && c != '\n') continue;
        os.write(text.data() + start, static_cast<std::streamsize>(i - start));
        if (c == '\n') {
            os.write("\n    ", 5);
        } else if (i + 1 < text.size()) {
            // Steps over the field letter too, so that the next stretch starts behind it; a lone $
            // at the end is dropped.
            emitField(os, text[++i], ops);
        }
        start = i + 1;
    }
    os.write(text.data() + start, static_cast<std::streamsize>(text.size() - start));
    os.put('\n');
}

} // namespace dm::translator
