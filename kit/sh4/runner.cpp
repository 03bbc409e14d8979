/*
 * Drives translated code block by block until the program halts or reaches a stop address. Both
 * entry points share one loop, which on each turn checks the stop, then the budget, then picks the
 * image alias for s.pc and calls runBlock. Bus errors and addresses without code go to the hooks
 * first and end the run as exceptions if unserved.
 */
#include "sh4/runner.hpp"

#include <cstdio>
#include <string>

namespace zr::sh4 {

namespace {

std::string noCodeMessage(std::uint32_t address) {
    char text[64];
    std::snprintf(text, sizeof text, "no translated SH-4 code at address 0x%08X", static_cast<unsigned>(address));
    return text;
}

struct Stop {
    bool given = false;
    std::uint32_t at = 0;
};

void loop(BlockRunner runBlock, Sh4State& s, Sh4Bus& bus, const ImageMapping& image, Stop stop,
          MachineHooks* hooks) {
    while (!s.halted) {
        // Tested before any block runs, so a run that starts at the stop address executes nothing.
        if (stop.given && s.pc == stop.at) return;
        if (s.budget <= 0) {
            if (hooks == nullptr) {
                s.budget = Sh4State::kFullBudget;
                s.unspent = 0;
            } else {
                hooks->between(s);
                // Without this test one more block would run after the hook halted the program.
                if (s.halted) return;
            }
        }
        // Worked out anew each turn, because a block or a hook may have moved s.pc into another
        // mirror.
        const std::uint32_t base = aliasFor(image, s.pc);
        // Without a stop address the stop offset is base - 1 - base, which is
        // odd, so no case ever matches it.
        const std::uint32_t stopBefore = stop.given ? stop.at : base - 1u;
        try {
            if (runBlock(s, bus, base, stopBefore)) continue;
        } catch (const BusError& error) {
            if (hooks == nullptr || !hooks->fault(s, error)) throw;
            continue;
        }
        if (hooks == nullptr || !hooks->outside(s)) throw NoCodeError(s.pc);
    }
}

} // namespace

NoCodeError::NoCodeError(std::uint32_t address) : std::runtime_error(noCodeMessage(address)), address_(address) {}

std::uint32_t aliasFor(const ImageMapping& image, std::uint32_t pc) {
    // The unsigned difference wraps to a huge value when pc lies below the base, so one comparison
    // checks both ends.
    if (pc - image.base < image.size || pc >= Sh4Bus::kP4Base) return image.base;
    // Region bits come from pc, the rest from the base: pc 0xAC010100 with base 0x8C010000 gives
    // 0xAC010000, and pc lies 0x100 bytes in.
    const std::uint32_t mirror = (pc & ~Sh4Bus::kPhysicalMask) | (image.base & Sh4Bus::kPhysicalMask);
    if (pc - mirror < image.size) return mirror;
    return image.base;
}

void run(BlockRunner runBlock, Sh4State& s, Sh4Bus& bus, const ImageMapping& image, MachineHooks* hooks) {
    loop(runBlock, s, bus, image, {}, hooks);
}

void runUntil(BlockRunner runBlock, Sh4State& s, Sh4Bus& bus, const ImageMapping& image, std::uint32_t stopAt) {
    loop(runBlock, s, bus, image, {true, stopAt}, nullptr);
}

} // namespace zr::sh4
