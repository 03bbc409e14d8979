#pragma once
// The SH-4's interrupt controller: the priorities of the on-chip modules
// (IPRA to IPRD) and the choice, among the sources that are asking, of the
// one the CPU takes next.
#include "dreamcast/register_file.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace dm::dreamcast {

/// One cause of an interrupt: its INTEVT code, its level (0 to 15; 0 never
/// interrupts), and whether it is asking now. Both are read each time the
/// CPU may take an interrupt, so a device only keeps its own flags.
struct InterruptSource {
    std::uint32_t intevt = 0;
    std::function<unsigned()> level;
    std::function<bool()> pending;
};

/// The interrupt the CPU takes: the highest level asking; between equals,
/// the source added first.
struct TakenInterrupt {
    std::uint32_t intevt = 0;
    unsigned level = 0;
};

class Intc : public RegisterFile {
public:
    static constexpr std::uint32_t kBase = 0xFFD00000u;

    Intc() : RegisterFile(0x20) {}

    void add(InterruptSource source) { sources_.push_back(std::move(source)); }
    /// The source to take above SR.IMASK = `mask`, if any.
    std::optional<TakenInterrupt> highest(unsigned mask) const;

    /// A 4-bit priority field: register IPRA to IPRD (0 to 3), field 3 (bits
    /// 15 to 12) down to 0 (bits 3 to 0).
    unsigned priority(unsigned reg, unsigned field) const { return (word(4 + reg * 4) >> (field * 4)) & 0xFu; }

private:
    std::vector<InterruptSource> sources_;
};

} // namespace dm::dreamcast
