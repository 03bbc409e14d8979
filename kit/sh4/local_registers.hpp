#pragma once
// The general registers of one call of a generated page function, held in
// host locals (included as "sh4/local_registers.hpp").
#include "sh4/image.hpp"

#include <array>
#include <cstdint>

namespace zr::sh4 {

/// Copies s.r in when the page function starts and back out when it ends,
/// by return or by exception, so that the compiler keeps the registers in
/// host registers across guest loads, stores and the page's own loops.
/// Code that reads or writes s.r in between (runtime hooks, SR writes that
/// switch banks, MAC) lends the registers to the state first and reclaims
/// them after; what such code leaves in s.r when it throws stays there.
class LocalRegisters {
public:
    explicit LocalRegisters(Sh4State& s) : r(s.r), s_(s) {}
    LocalRegisters(const LocalRegisters&) = delete;
    LocalRegisters& operator=(const LocalRegisters&) = delete;
    ~LocalRegisters() {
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

} // namespace zr::sh4
