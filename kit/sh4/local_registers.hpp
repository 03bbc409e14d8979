#pragma once
// The general registers of one call of a generated page function (included
// as "sh4/local_registers.hpp"): LocalRegisters, which the generated text
// names, is RegisterCopy or RegisterView as ZR_SH4_COPY_REGISTERS says.
#include "sh4/image.hpp"

#include <array>
#include <cstdint>

// Both compilers take the view by default. GCC keeps the registers of s.r in
// host registers by itself across guest stores (RAM has an alias set of its
// own, see image.hpp). Clang gains a little from the copies inside long
// loops, but loses more on each entry and exit of a page where control
// enters and leaves pages often (calls, returns, loops across a page's
// edge), and the copies add a quarter to its compile time: every call that
// may throw gets a cleanup that stores the registers back. A unit may choose
// for itself by defining the macro first (the stop units, compiled without
// optimisation, take the view: the copies would only add code).
#ifndef ZR_SH4_COPY_REGISTERS
#define ZR_SH4_COPY_REGISTERS 0
#endif

namespace zr::sh4 {

/// Copies s.r in when the page function starts and back out when it ends,
/// by return or by exception, so that the compiler keeps the registers in
/// host registers across guest loads, stores and the page's own loops.
/// Code that reads or writes s.r in between (runtime hooks, SR writes that
/// switch banks, MAC) lends the registers to the state first and reclaims
/// them after; what such code leaves in s.r when it throws stays there.
class RegisterCopy {
public:
    explicit RegisterCopy(Sh4State& s) : r(s.r), s_(s) {}
    RegisterCopy(const RegisterCopy&) = delete;
    RegisterCopy& operator=(const RegisterCopy&) = delete;
    ~RegisterCopy() {
        if (!lent_) s_.r = r;
    }

    /// s.r gets the registers, and keeps them until reclaim().
    void lend() {
        s_.r = r;
        lent_ = true;
    }
    /// The registers come back from s.r.
    void reclaim() {
        r = s_.r;
        lent_ = false;
    }

    std::array<std::uint32_t, 16> r;

private:
    Sh4State& s_;
    bool lent_ = false;
};

/// The same interface over s.r itself: lending does nothing.
class RegisterView {
public:
    explicit RegisterView(Sh4State& s) : r(s.r) {}
    RegisterView(const RegisterView&) = delete;
    RegisterView& operator=(const RegisterView&) = delete;

    void lend() {}
    void reclaim() {}

    std::array<std::uint32_t, 16>& r;
};

#if ZR_SH4_COPY_REGISTERS
using LocalRegisters = RegisterCopy;
#else
using LocalRegisters = RegisterView;
#endif

} // namespace zr::sh4
