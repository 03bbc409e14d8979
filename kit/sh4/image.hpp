#pragma once
// State and memory bus of the SH-4 runtime, as the translated code sees them.
// The translated sources include this header as "sh4/image.hpp".
#include <array>
#include <cstdint>
#include <functional>

namespace zr::sh4 {

/// SR bits that the translated code reads and sets by name.
inline constexpr std::uint32_t kSrT = 0x00000001u;
inline constexpr std::uint32_t kSrS = 0x00000002u;
inline constexpr std::uint32_t kSrQ = 0x00000100u;
inline constexpr std::uint32_t kSrM = 0x00000200u;

struct Sh4State;

/// trapa: called with the state and the trap number; must move s.pc.
using TrapaHandler = std::function<void(Sh4State&, std::uint32_t)>;
/// sleep and ldtlb: called with the state only.
using StateHandler = std::function<void(Sh4State&)>;
/// pref, ocbi, ocbp, ocbwb: called with the state, the address in Rn and the
/// whole instruction word.
using CacheHandler = std::function<void(Sh4State&, std::uint32_t, std::uint32_t)>;

/// The processor state. The translated code keeps T in a local while it runs
/// straight-line code and stores it back with set_t() at every exit.
struct Sh4State {
    std::array<std::uint32_t, 16> r{};
    std::uint32_t pc = 0;
    std::uint32_t pr = 0;
    std::uint32_t mach = 0;
    std::uint32_t macl = 0;
    std::uint32_t gbr = 0;
    std::uint32_t vbr = 0;
    std::uint32_t ssr = 0;
    std::uint32_t spc = 0;
    std::uint32_t sgr = 0;
    std::uint32_t dbr = 0;
    std::uint32_t fpul = 0;
    std::array<std::uint32_t, 8> rbank{};
    /// Read directly; written only through set_sr() and set_sr_bit().
    std::uint32_t sr = 0x700000F0u;
    /// Read directly; written only through set_fpscr().
    std::uint32_t fpscr = 0x00040001u;

    TrapaHandler on_trapa;
    StateHandler on_sleep;
    CacheHandler on_cache;
    StateHandler on_ldtlb;

    bool t() const { return (sr & kSrT) != 0; }
    void set_t(bool value) { set_sr_bit(kSrT, value); }
    void set_sr_bit(std::uint32_t mask, bool value) { sr = value ? (sr | mask) : (sr & ~mask); }
    /// Replaces SR; the runtime applies what follows from the new value.
    void set_sr(std::uint32_t value);
    /// Replaces FPSCR; the runtime applies mode changes (register banks).
    void set_fpscr(std::uint32_t value);
};

/// The memory seen by the translated code. Every load and store of the
/// translated program goes through these members.
class Sh4Bus {
public:
    std::uint8_t read8(std::uint32_t address);
    std::uint16_t read16(std::uint32_t address);
    std::uint32_t read32(std::uint32_t address);
    void write8(std::uint32_t address, std::uint8_t value);
    void write16(std::uint32_t address, std::uint16_t value);
    void write32(std::uint32_t address, std::uint32_t value);
};

} // namespace zr::sh4

namespace dm::image {

/// The entry into the translated code (defined in the generated dispatch.cpp):
/// runs from s.pc for an image mapped at base, stopping before stopBefore.
/// Returns false, having done nothing, when s.pc is not inside the image.
bool runBlock(zr::sh4::Sh4State& s, zr::sh4::Sh4Bus& bus, std::uint32_t base, std::uint32_t stopBefore);

} // namespace dm::image
