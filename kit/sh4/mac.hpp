#pragma once
// Multiply-and-accumulate instructions, which the translated code hands to
// the runtime whole. Included by the translated sources as "sh4/mac.hpp".
#include "sh4/image.hpp"

namespace zr::sh4 {

/// mac.l @Rm+,@Rn+: both reads, both post-increments, accumulation into
/// MACH:MACL, saturating under the S bit.
void macLong(Sh4State& s, Sh4Bus& bus, unsigned n, unsigned m);
/// mac.w @Rm+,@Rn+: as macLong with 16-bit operands.
void macWord(Sh4State& s, Sh4Bus& bus, unsigned n, unsigned m);

} // namespace zr::sh4
