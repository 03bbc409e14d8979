/*
 * Interprets ARM code: run() takes a pending interrupt, fetches the word at pc_, tests its
 * condition and passes it to execute(), which picks a handler by instruction class and returns its
 * cycles. Registers of the current mode live in r_, and every mode change goes through setCpsr(),
 * which swaps the banked ones. Memory accesses below ramEnd_ go straight to the RAM pointer, the
 * rest through the bus. A state the core cannot run calls stop(), after which run() executes
 * nothing until reset().
 */
#include "dreamcast/aica/arm7.hpp"

#include "dreamcast/aica/arm7_shifter.hpp"

#include <bit>
#include <cstdio>
#include <cstring>

namespace dm::dreamcast {

static_assert(std::endian::native == std::endian::little, "sound RAM is read in place, little-endian");

namespace {

std::string arm7Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

} // namespace

Arm7::Arm7(Arm7Bus& bus) : bus_(bus) {
    // The bus may not be built yet (the sound chip holds the core): its
    // memory is asked for at reset or at the first run.
    cpsr_ = kModeSupervisor | kMaskIrq | kMaskFiq;
    bank_ = bankOf(kModeSupervisor);
}

// The interrupt lines and the instruction count survive a reset: the lines belong to whoever
// drives them, and the count runs since construction.
void Arm7::reset() {
    std::memset(r_, 0, sizeof r_);
    std::memset(bankR13_, 0, sizeof bankR13_);
    std::memset(bankR14_, 0, sizeof bankR14_);
    std::memset(spsr_, 0, sizeof spsr_);
    std::memset(userHigh_, 0, sizeof userHigh_);
    std::memset(fiqHigh_, 0, sizeof fiqHigh_);
    cpsr_ = kModeSupervisor | kMaskIrq | kMaskFiq;
    bank_ = bankOf(kModeSupervisor);
    pc_ = 0;
    lastPc_ = 0;
    stopped_ = false;
    stopReason_.clear();
    queryRam();
}

void Arm7::queryRam() {
    std::uint32_t mask = 0;
    ram_ = bus_.ram(mask);
    // A mask that is not one less than a power of two, smaller than a word
    // or covering half the address space or more is not used: every access
    // then goes through the bus.
    if (ram_ == nullptr || mask < 3 || mask >= 0x80000000u || ((mask + 1) & mask) != 0) {
        ram_ = nullptr;
        // A zero end makes every `address < ramEnd_` test fail, so that one comparison also guards
        // against the null pointer.
        ramEnd_ = 0;
    } else {
        ramEnd_ = mask + 1;
    }
    ramQueried_ = true;
}

int Arm7::bankOf(std::uint32_t mode) {
    switch (mode & 0x1F) {
    case kModeUser:
    case kModeSystem: return 0;
    case kModeFiq: return 1;
    case kModeIrq: return 2;
    case kModeSupervisor: return 3;
    case kModeAbort: return 4;
    case kModeUndefined: return 5;
    // No such mode; setCpsr() checks for this before the value could index a bank array.
    default: return -1;
    }
}

// Saves the outgoing mode's r13 and r14 before loading the incoming ones. r8 to r12 move only when
// FIQ mode is entered or left, as the other modes share them. Both arguments must be valid banks,
// 0 to 5.
void Arm7::switchBank(int from, int to) {
    if (from == to) return;
    bankR13_[from] = r_[13];
    bankR14_[from] = r_[14];
    r_[13] = bankR13_[to];
    r_[14] = bankR14_[to];
    if (from == 1) {
        std::memcpy(fiqHigh_, &r_[8], sizeof fiqHigh_);
        std::memcpy(&r_[8], userHigh_, sizeof userHigh_);
    } else if (to == 1) {
        std::memcpy(userHigh_, &r_[8], sizeof userHigh_);
        std::memcpy(&r_[8], fiqHigh_, sizeof fiqHigh_);
    }
    bank_ = to;
}

void Arm7::setCpsr(std::uint32_t value) {
    // No Thumb state on this core, and a mode that does not exist keeps the
    // one there is.
    value &= ~kThumb;
    int to = bankOf(value);
    if (to < 0) {
        value = (value & ~0x1Fu) | (cpsr_ & 0x1Fu);
        to = bank_;
    }
    switchBank(bank_, to);
    cpsr_ = value;
}

void Arm7::restoreCpsr() {
    if (bank_ == 0) return; // user and system mode have no SPSR
    const std::uint32_t saved = spsr_[bank_];
    if ((saved & kThumb) != 0) {
        stop("arm7: return to Thumb state at " + arm7Hex(pc_) + " (pc " + arm7Hex(lastPc_) + "), which this core does not run");
    }
    setCpsr(saved);
}

void Arm7::enter(Exception kind) {
    static constexpr std::uint32_t kVector[] = {0x00, 0x04, 0x08, 0x0C, 0x10, 0x18, 0x1C};
    static constexpr std::uint32_t kMode[] = {kModeSupervisor, kModeUndefined, kModeSupervisor, kModeAbort,
                                              kModeAbort,      kModeIrq,       kModeFiq};
    const auto index = static_cast<unsigned>(kind);
    // pc_ is the next instruction's address: SWI and undefined return to it
    // with MOVS pc, lr; interrupts (and aborts, which the bus never raises)
    // get one word more and return with SUBS pc, lr, #4.
    const bool trap = kind == Exception::swi || kind == Exception::undefined || kind == Exception::reset;
    // An IRQ taken before the instruction at 0x100 stores 0x104, and SUBS pc, lr, #4 comes back to
    // 0x100.
    const std::uint32_t link = trap ? pc_ : pc_ + 4;
    const std::uint32_t saved = cpsr_;
    // Clears the mode and T bits and keeps the flags: 0x6000001F becomes 0x60000092 on an IRQ.
    std::uint32_t next = (cpsr_ & ~0x3Fu) | kMode[index] | kMaskIrq;
    if (kind == Exception::reset || kind == Exception::fiq) next |= kMaskFiq;
    // The bank has to change first: the SPSR and r14 written below belong to the new mode, which
    // is why the old CPSR was copied beforehand.
    setCpsr(next);
    spsr_[bank_] = saved;
    r_[14] = link;
    pc_ = kVector[index];
}

void Arm7::stop(const std::string& why) {
    // The first reason is kept, since later ones would only be consequences.
    if (stopped_) return;
    stopped_ = true;
    stopReason_ = why;
}

// Reached only for addresses the RAM pointer does not cover. The 0 returned on a refusal is never
// executed, because run() checks stopped_ first.
std::uint32_t Arm7::fetchSlow(std::uint32_t address) {
    if (!bus_.fetchable(address)) {
        stop("arm7: instruction fetch from " + arm7Hex(address) + ", outside sound RAM (last pc " + arm7Hex(lastPc_) + ")");
        return 0;
    }
    return bus_.read32(address);
}

std::int64_t Arm7::run(std::int64_t cycles) {
    if (!ramQueried_) queryRam();
    if (stopped_) return cycles;
    std::int64_t taken = 0;
    std::uint64_t count = 0;
    do {
        // FIQ wins when both lines are up. Entry masks the line it took, so a line still held does
        // not enter again until the handler unmasks it or restores the CPSR.
        if ((fiqLine_ && (cpsr_ & kMaskFiq) == 0) || (irqLine_ && (cpsr_ & kMaskIrq) == 0)) {
            enter(fiqLine_ && (cpsr_ & kMaskFiq) == 0 ? Exception::fiq : Exception::irq);
            taken += 3;
        }
        const std::uint32_t pc = pc_;
        std::uint32_t op;
        // pc_ is kept word-aligned and ramEnd_ is a power of two of at least 4, so the four bytes
        // lie wholly inside RAM.
        if (pc < ramEnd_) {
            std::memcpy(&op, ram_ + pc, 4);
        } else {
            op = fetchSlow(pc);
            // Leaves before lastPc_ and the count change: the refused fetch is no instruction run.
            if (stopped_) break;
        }
        lastPc_ = pc;
        // Advanced before execution, so a branch simply overwrites it and a link or trap finds the
        // return address in it.
        pc_ = pc + 4;
        r_[15] = pc + 8;
        ++count;
        if (!arm7::conditionPasses(op, cpsr_)) {
            taken += 1;
            continue;
        }
        taken += execute(op);
        if (stopped_) break;
    } while (taken < cycles);
    instructions_ += count;
    // Between runs r15 holds the next instruction's address, without the pipeline's 8 bytes.
    r_[15] = pc_;
    // May exceed `cycles` by the tail of the last instruction; a core that stopped early reports
    // the whole slice, so the caller's time still advances.
    return stopped_ && taken < cycles ? cycles : taken;
}

unsigned Arm7::execute(std::uint32_t op) {
    switch ((op >> 25) & 7) {
    case 0:
        if ((op & 0x90) == 0x90) {
            // Bits 7 and 4 set: the multiplies, SWP and the halfword transfers.
            if ((op & 0x60) == 0) {
                // MUL and MLA need bits 27:22 clear; the long forms have bit 23 set, and SWP has
                // bit 24 set.
                if ((op & 0x0FC00000) == 0) return multiply(op);
                if ((op & 0x0F800000) == 0x00800000) return multiplyLong(op);
                if ((op & 0x0FB00F00) == 0x01000000) return swap(op);
                return undefined();
            }
            return halfwordTransfer(op);
        }
        // TST, TEQ, CMP and CMN without S are the status register transfers
        // and BX.
        if ((op & 0x01900000) == 0x01000000) {
            if ((op & 0x0FFFFFF0) == 0x012FFF10) return branchExchange(op);
            return statusRegister(op);
        }
        return dataProcessing(op);
    case 1:
        if ((op & 0x01900000) == 0x01000000) return statusRegister(op);
        return dataProcessing(op);
    case 2: return singleTransfer(op);
    case 3:
        if ((op & 0x10) != 0) return undefined();
        return singleTransfer(op);
    case 4: return blockTransfer(op);
    case 5: {
        // B and BL: a signed word offset from the instruction + 8.
        const std::int32_t offset = static_cast<std::int32_t>(op << 8) >> 6;
        if ((op & 0x01000000) != 0) r_[14] = pc_;
        // 0xEAFFFFFE gives an offset of -8: at 0x100, r15 reads 0x108 and the target is 0x100, a
        // branch to itself.
        pc_ = (r_[15] + static_cast<std::uint32_t>(offset)) & ~3u;
        return 3;
    }
    case 6: return undefined(); // coprocessor transfers: there is no coprocessor
    default:
        if ((op & 0x01000000) != 0) {
            enter(Exception::swi);
            return 3;
        }
        return undefined(); // coprocessor operations
    }
}

unsigned Arm7::undefined() {
    enter(Exception::undefined);
    return 3;
}

unsigned Arm7::branchExchange(std::uint32_t op) {
    const std::uint32_t target = r_[op & 15];
    if ((target & 1) != 0) {
        stop("arm7: BX to Thumb code at " + arm7Hex(target & ~1u) + " (pc " + arm7Hex(lastPc_) + "), which this core does not run");
        return 3;
    }
    pc_ = target & ~3u;
    return 3;
}

// Drops the low address bits and returns the aligned word; rotating it for an unaligned load is
// left to the caller.
std::uint32_t Arm7::load32(std::uint32_t address) {
    address &= ~3u;
    if (address < ramEnd_) {
        std::uint32_t value;
        std::memcpy(&value, ram_ + address, 4);
        return value;
    }
    return bus_.read32(address);
}

std::uint16_t Arm7::load16(std::uint32_t address) {
    address &= ~1u;
    if (address < ramEnd_) {
        std::uint16_t value;
        std::memcpy(&value, ram_ + address, 2);
        return value;
    }
    return bus_.read16(address);
}

std::uint8_t Arm7::load8(std::uint32_t address) {
    if (address < ramEnd_) return ram_[address];
    return bus_.read8(address);
}

void Arm7::store32(std::uint32_t address, std::uint32_t value) {
    address &= ~3u;
    if (address < ramEnd_) {
        std::memcpy(ram_ + address, &value, 4);
        return;
    }
    bus_.write32(address, value);
}

void Arm7::store16(std::uint32_t address, std::uint16_t value) {
    address &= ~1u;
    if (address < ramEnd_) {
        std::memcpy(ram_ + address, &value, 2);
        return;
    }
    bus_.write16(address, value);
}

void Arm7::store8(std::uint32_t address, std::uint8_t value) {
    if (address < ramEnd_) {
        ram_[address] = value;
        return;
    }
    bus_.write8(address, value);
}

std::uint32_t Arm7::userReg(unsigned n) const {
    if (n == 15) return r_[15];
    if (bank_ == 1 && n >= 8 && n <= 12) return userHigh_[n - 8];
    // r15 has already returned, so n is 13 or 14 here; outside bank 0 the user's copies sit in the
    // bank arrays.
    if (bank_ != 0 && n >= 13) return n == 13 ? bankR13_[0] : bankR14_[0];
    return r_[n];
}

void Arm7::setUserReg(unsigned n, std::uint32_t value) {
    if (bank_ == 1 && n >= 8 && n <= 12) {
        userHigh_[n - 8] = value;
    } else if (bank_ != 0 && (n == 13 || n == 14)) {
        (n == 13 ? bankR13_[0] : bankR14_[0]) = value;
    } else {
        // Here r_ already holds the user's register, or n is 15, which write() turns into a
        // branch.
        write(n, value);
    }
}

void Arm7::setFiq(bool asserted) { fiqLine_ = asserted; }
void Arm7::setIrq(bool asserted) { irqLine_ = asserted; }
bool Arm7::stopped() const { return stopped_; }
const std::string& Arm7::stopReason() const { return stopReason_; }
std::uint32_t Arm7::cpsr() const { return cpsr_; }
std::uint32_t Arm7::spsr() const { return bank_ == 0 ? cpsr_ : spsr_[bank_]; }

std::uint32_t Arm7::reg(unsigned n) const {
    if (n >= 15) return pc_;
    return r_[n];
}

// Setting register 15 moves both pc_ and r_[15], so the next fetch comes from the new address.
void Arm7::setReg(unsigned n, std::uint32_t value) {
    if (n >= 15) {
        pc_ = value & ~3u;
        r_[15] = pc_;
        return;
    }
    r_[n] = value;
}

} // namespace dm::dreamcast
