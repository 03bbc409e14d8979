#pragma once
// How the SH-4 enters an exception or interrupt handler: the state it saves
// and where it goes. The machine decides when (runner.hpp's hooks); rte, in
// the translated code, comes back.
#include "sh4/image.hpp"

#include <cstdint>

namespace zr::sh4 {

/// Offsets from VBR of the three handlers.
inline constexpr std::uint32_t kGeneralVector = 0x100u;
inline constexpr std::uint32_t kTlbMissVector = 0x400u;
inline constexpr std::uint32_t kInterruptVector = 0x600u;

/// EXPEVT codes the runtime raises.
inline constexpr std::uint32_t kExpevtTrapa = 0x160u;
inline constexpr std::uint32_t kExpevtReadAddressError = 0x0E0u;
inline constexpr std::uint32_t kExpevtWriteAddressError = 0x100u;

/// Saves PC (`returnAddress`, what SPC gets), SR and R15 into SPC, SSR and
/// SGR, sets SR.BL, MD and RB (switching to register bank 1) and goes to
/// VBR + vectorOffset. The cause (EXPEVT, INTEVT, TRA) is the caller's to
/// set: those registers are the machine's.
void enterHandler(Sh4State& s, std::uint32_t returnAddress, std::uint32_t vectorOffset);

/// The interrupt level that SR.IMASK lets through: levels above it.
inline unsigned interruptMask(const Sh4State& s) { return (s.sr & kSrImask) >> 4; }
/// Whether SR.BL blocks interrupts.
inline bool interruptsBlocked(const Sh4State& s) { return (s.sr & kSrBl) != 0; }

} // namespace zr::sh4
