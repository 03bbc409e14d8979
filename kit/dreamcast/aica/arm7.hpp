#pragma once
// The sound chip's own processor: an ARM7DI-class core (ARM state only, the
// ARMv4 instruction set) that runs the sound driver a game uploads into
// sound RAM. It is an interpreter: each instruction is fetched and decoded
// once as it runs, with one switch on its class. The sound chip owns it,
// serves its memory map through Arm7Bus and drives its FIQ line.
//
// What the core does where the architecture leaves a choice (as the ARM7
// family does it unless said otherwise):
// - No Thumb: BX to an even address branches, BX to an odd one (or a return
//   that restores a CPSR with the T bit) stops the core.
// - Aborts never happen (the bus has no way to fail an access); a fetch the
//   bus does not allow stops the core instead.
// - LDM/STM with an empty register list transfer nothing and leave the base.
// - STM with the base in the list stores the original base when it is the
//   lowest register of the list, the written-back one otherwise; LDM with the
//   base in the list keeps the loaded value.
// - MULS and the long multiplies with S leave C and V as they were.
// - MSR writing a mode that does not exist leaves the mode as it was; the
//   T bit cannot be set; the SPSR of user and system mode reads as the CPSR
//   and ignores writes.
// - The condition NV (1111) never passes, as on ARMv4.
// - The T variants (LDRT, STRT...) access memory as the others do (the bus
//   does not tell privileged accesses apart).
//
// Cycles (the chip's ARM clock, 45.1584 MHz / 2), kept simple per class:
// data processing 1 (+1 with a shift by a register, +2 when it writes
// the PC), MUL 2, MLA and the long multiplies 3 (4 accumulating), LDR 3 and
// STR 2 (+2 for a load into the PC), LDM n + 2 and STM n + 1 for n
// registers (+2 when loading the PC), SWP 4, B/BL and exception entry 3, an
// instruction whose condition fails 1.
#include <cstdint>
#include <string>

namespace dm::dreamcast {

/// What the ARM7 sees: the sound chip's memory map (sound RAM, its registers).
class Arm7Bus {
public:
    virtual ~Arm7Bus() = default;
    virtual std::uint32_t read32(std::uint32_t address) = 0; ///< aligned (the core rotates unaligned loads itself)
    virtual std::uint16_t read16(std::uint32_t address) = 0;
    virtual std::uint8_t read8(std::uint32_t address) = 0;
    virtual void write32(std::uint32_t address, std::uint32_t value) = 0;
    virtual void write16(std::uint32_t address, std::uint16_t value) = 0;
    virtual void write8(std::uint32_t address, std::uint8_t value) = 0;
    /// Whether an instruction may be fetched from `address` (sound RAM): a
    /// fetch anywhere else stops the core (a driver run wild).
    virtual bool fetchable(std::uint32_t address) const = 0;
    /// Memory the core may read and write directly, little-endian, for the
    /// addresses 0 to `mask` (mask + 1 a power of two): sound RAM. The core
    /// then fetches and accesses there without calling the bus, and treats
    /// it as fetchable. Asked by reset() and by the first run(); nullptr (the
    /// default) sends every access through the calls above.
    virtual std::uint8_t* ram(std::uint32_t& mask) {
        mask = 0;
        return nullptr;
    }
};

class Arm7 {
public:
    explicit Arm7(Arm7Bus& bus);
    /// The reset state: supervisor mode, IRQ and FIQ masked, PC 0.
    void reset();
    /// Runs instructions until about `cycles` cycles have passed (at least
    /// one instruction unless stopped); returns the cycles taken. A stopped
    /// core lets the time pass: it returns `cycles`.
    std::int64_t run(std::int64_t cycles);
    /// The interrupt lines, level-sensitive, taken between instructions
    /// when CPSR does not mask them.
    void setFiq(bool asserted);
    void setIrq(bool asserted);
    /// Set once the core stopped: a fetch outside what the bus allows, and why
    /// (one line naming the address and the pc).
    bool stopped() const;
    const std::string& stopReason() const;
    /// Register n (0-15) of the current mode; CPSR. Register 15 is the
    /// address of the next instruction to run (not that plus 8).
    std::uint32_t reg(unsigned n) const;
    void setReg(unsigned n, std::uint32_t value);
    std::uint32_t cpsr() const;
    /// The address of the instruction running (during a bus access) or
    /// last run: for a device's log line about what the driver did.
    std::uint32_t currentPc() const { return lastPc_; }
    /// The current mode's SPSR (the CPSR in user and system mode).
    std::uint32_t spsr() const;
    /// Writes the whole CPSR, switching the register bank with the mode.
    void setCpsr(std::uint32_t value);
    /// Instructions run since construction (conditions failing included).
    std::uint64_t instructions() const { return instructions_; }

    static constexpr std::uint32_t kModeUser = 0x10;
    static constexpr std::uint32_t kModeFiq = 0x11;
    static constexpr std::uint32_t kModeIrq = 0x12;
    static constexpr std::uint32_t kModeSupervisor = 0x13;
    static constexpr std::uint32_t kModeAbort = 0x17;
    static constexpr std::uint32_t kModeUndefined = 0x1B;
    static constexpr std::uint32_t kModeSystem = 0x1F;
    static constexpr std::uint32_t kFlagN = 1u << 31;
    static constexpr std::uint32_t kFlagZ = 1u << 30;
    static constexpr std::uint32_t kFlagC = 1u << 29;
    static constexpr std::uint32_t kFlagV = 1u << 28;
    static constexpr std::uint32_t kMaskIrq = 1u << 7;
    static constexpr std::uint32_t kMaskFiq = 1u << 6;
    static constexpr std::uint32_t kThumb = 1u << 5;

private:
    // The exception vectors' entries.
    enum class Exception { reset, undefined, swi, prefetchAbort, dataAbort, irq, fiq };

    // Register banks: 0 user and system, 1 FIQ, 2 IRQ, 3 supervisor,
    // 4 abort, 5 undefined.
    static int bankOf(std::uint32_t mode);
    void switchBank(int from, int to);
    void enter(Exception kind);
    void restoreCpsr();
    void stop(const std::string& why);
    void queryRam();
    std::uint32_t fetchSlow(std::uint32_t address);

    // One instruction each, given its word; they return its cycles.
    unsigned dataProcessing(std::uint32_t op);
    unsigned multiply(std::uint32_t op);
    unsigned multiplyLong(std::uint32_t op);
    unsigned statusRegister(std::uint32_t op);
    unsigned singleTransfer(std::uint32_t op);
    unsigned halfwordTransfer(std::uint32_t op);
    unsigned blockTransfer(std::uint32_t op);
    unsigned swap(std::uint32_t op);
    unsigned branchExchange(std::uint32_t op);
    unsigned undefined();
    unsigned execute(std::uint32_t op);

    // Memory, through sound RAM's pointer where it reaches.
    std::uint32_t load32(std::uint32_t address);
    std::uint16_t load16(std::uint32_t address);
    std::uint8_t load8(std::uint32_t address);
    void store32(std::uint32_t address, std::uint32_t value);
    void store16(std::uint32_t address, std::uint16_t value);
    void store8(std::uint32_t address, std::uint8_t value);

    // The user bank's register n, whatever the mode (LDM/STM with S).
    std::uint32_t userReg(unsigned n) const;
    void setUserReg(unsigned n, std::uint32_t value);
    // A register written by an instruction: r15 branches.
    void write(unsigned n, std::uint32_t value) {
        r_[n] = value;
        if (n == 15) pc_ = value & ~3u;
    }

    Arm7Bus& bus_;
    // r_[15] holds the executing instruction's address + 8 while it runs;
    // pc_ is the next instruction's address.
    std::uint32_t r_[16] = {};
    std::uint32_t pc_ = 0;
    std::uint32_t cpsr_ = 0;
    int bank_ = 0;
    std::uint32_t bankR13_[6] = {};
    std::uint32_t bankR14_[6] = {};
    std::uint32_t spsr_[6] = {};
    std::uint32_t userHigh_[5] = {}; // r8-r12 outside FIQ mode, while in it
    std::uint32_t fiqHigh_[5] = {};  // FIQ's r8-r12, while outside it
    bool irqLine_ = false;
    bool fiqLine_ = false;
    bool stopped_ = false;
    std::string stopReason_;
    std::uint8_t* ram_ = nullptr;
    std::uint32_t ramEnd_ = 0; // sound RAM's bytes that ram_ reaches: [0, ramEnd_)
    bool ramQueried_ = false;
    std::uint32_t lastPc_ = 0;
    std::uint64_t instructions_ = 0;
};

} // namespace dm::dreamcast
