#pragma once
// Instruction texts as templates: "$n" stands for r[N], "$m" for r[M], "$N"
// and "$M" for the bare register numbers, "$i" for the signed 8-bit
// immediate in decimal and "$h" for the unsigned low byte as a hex literal.
// Each template line is written with four blanks before it and a line feed
// after it; lines are separated by '\n' inside a template.
#include <cstdint>
#include <ostream>
#include <string_view>

namespace dm::translator {

void emitTemplate(std::ostream& os, std::string_view text, std::uint16_t w);

} // namespace dm::translator
