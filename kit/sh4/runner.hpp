#pragma once
// The execution loop: enters the translated code through runBlock until a
// handler halts the program.
#include "sh4/image.hpp"

#include <cstdint>
#include <stdexcept>

namespace zr::sh4 {

/// runBlock's shape, so that the loop can run any translation (and tests
/// can run stand-ins).
using BlockRunner = bool (*)(Sh4State&, Sh4Bus&, std::uint32_t base, std::uint32_t stopBefore);

/// Raised when execution reaches an address that has no translated code.
class NoCodeError : public std::runtime_error {
public:
    explicit NoCodeError(std::uint32_t address);
    std::uint32_t address() const { return address_; }

private:
    std::uint32_t address_;
};

/// Where the translated image lies: byte 0 of the image is at `base`, and
/// the image is `size` bytes long.
struct ImageMapping {
    std::uint32_t base = 0;
    std::uint32_t size = 0;
};

/// The mapping base through which `pc` reaches the image: the image's own
/// base, or the same physical bytes seen through another P0 to P3 mirror
/// (code at 0x8C010000 that jumps to 0xAC010100 keeps running).
std::uint32_t aliasFor(const ImageMapping& image, std::uint32_t pc);

/// What runs beside the CPU (the console's machine), given control between
/// blocks.
class MachineHooks {
public:
    virtual ~MachineHooks() = default;
    /// The budget is spent (Sh4State::budget): move the clock, take an
    /// interrupt that is due (moving s.pc to its handler), arm the budget
    /// again; may halt the program.
    virtual void between(Sh4State& s) = 0;
    /// s.pc has no translated code: serve it (a service of the boot ROM, say)
    /// and return true with s.pc where execution goes on, or return false.
    virtual bool outside(Sh4State& s) = 0;
    /// A block raised `error` (a misaligned access, say): enter the program's
    /// handler for it and return true, or return false to end the run with it.
    virtual bool fault(Sh4State& s, const BusError& error) = 0;
};

/// Calls `runBlock` from s.pc until s.halted is set (by a handler), or,
/// when stopAt is given, until s.pc reaches it. Raises NoCodeError naming
/// the address where runBlock finds no code; handler errors and bus errors
/// pass through. With `hooks`, the machine gets its turns between blocks
/// and may serve addresses that have no code; without, a spent budget is
/// simply armed again.
void run(BlockRunner runBlock, Sh4State& s, Sh4Bus& bus, const ImageMapping& image, MachineHooks* hooks = nullptr);
void runUntil(BlockRunner runBlock, Sh4State& s, Sh4Bus& bus, const ImageMapping& image, std::uint32_t stopAt);

} // namespace zr::sh4
