#pragma once
// Floating-point instructions, which the translated code passes to the
// runtime with their raw register fields; the runtime interprets them under
// FPSCR.PR, FPSCR.SZ and FPSCR.FR. Included as "sh4/fpu_ops.hpp".
#include "sh4/image.hpp"

namespace zr::sh4::fpu {

enum class Arith { add, sub, mul, div };

// n is bits 8 to 11 of the instruction word, m bits 4 to 7, as they stand.
void abs(Sh4State& s, unsigned n);
void neg(Sh4State& s, unsigned n);
void sqrt(Sh4State& s, unsigned n);
void srra(Sh4State& s, unsigned n);
void ldi0(Sh4State& s, unsigned n);
void ldi1(Sh4State& s, unsigned n);
void lds(Sh4State& s, unsigned n);
void sts(Sh4State& s, unsigned n);
void float_from_fpul(Sh4State& s, unsigned n);
void trc(Sh4State& s, unsigned n);
void cnvsd(Sh4State& s, unsigned n);
void cnvds(Sh4State& s, unsigned n);
void sca(Sh4State& s, unsigned n);
void ipr(Sh4State& s, unsigned n);
void trv(Sh4State& s, unsigned n);

void arith(Sh4State& s, Arith op, unsigned n, unsigned m);
/// Return the new T bit.
bool cmp_eq(Sh4State& s, unsigned n, unsigned m);
bool cmp_gt(Sh4State& s, unsigned n, unsigned m);
void mac(Sh4State& s, unsigned n, unsigned m);
void rchg(Sh4State& s);
void schg(Sh4State& s);

void mov_rr(Sh4State& s, unsigned n, unsigned m);
void mov_load(Sh4State& s, Sh4Bus& bus, unsigned n, unsigned m);
void mov_load_post(Sh4State& s, Sh4Bus& bus, unsigned n, unsigned m);
void mov_load_idx(Sh4State& s, Sh4Bus& bus, unsigned n, unsigned m);
void mov_store(Sh4State& s, Sh4Bus& bus, unsigned n, unsigned m);
void mov_store_pre(Sh4State& s, Sh4Bus& bus, unsigned n, unsigned m);
void mov_store_idx(Sh4State& s, Sh4Bus& bus, unsigned n, unsigned m);

} // namespace zr::sh4::fpu
