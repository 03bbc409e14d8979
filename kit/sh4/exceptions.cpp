/*
 * Moves the processor state into a handler, saving the old SR before set_sr() replaces it.
 */
#include "sh4/exceptions.hpp"

namespace zr::sh4 {

void enterHandler(Sh4State& s, std::uint32_t returnAddress, std::uint32_t vectorOffset) {
    s.spc = returnAddress;
    s.ssr = s.sr;
    s.sgr = s.r[15];
    s.set_sr(s.sr | kSrBl | kSrMd | kSrRb);
    s.pc = s.vbr + vectorOffset;
}

} // namespace zr::sh4
