// The ARM7 core on what a user-mode program cannot show: modes and their
// banked registers, exceptions and interrupts, the status registers, LDM and
// STM with S, the stops, the bus path and the cycle counts. (Instruction
// results themselves are compared against another ARM model by the
// arm7_differential test, tests/arm7.)
#include "dreamcast/aica/arm7.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace dm::dreamcast {
namespace {

// 64 KiB of RAM at 0 (fetchable, reached directly when `direct`), and a
// register window at 0x00800000 that records what the core does there.
class TestBus : public Arm7Bus {
public:
    static constexpr std::uint32_t kRamSize = 0x10000;
    static constexpr std::uint32_t kRegisters = 0x00800000;

    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(kRamSize, 0);
    bool direct = true;
    std::string log;
    const Arm7* cpu = nullptr;
    std::uint32_t accessPc = 0; // the core's currentPc() at the last register access

    std::uint32_t read32(std::uint32_t address) override {
        if (address < kRamSize) return word(address);
        if (cpu != nullptr) accessPc = cpu->currentPc();
        log += "r32 " + std::to_string(address - kRegisters) + ";";
        return 0x44332211u;
    }
    std::uint16_t read16(std::uint32_t address) override {
        if (address < kRamSize) return static_cast<std::uint16_t>(memory[address] | (memory[address + 1] << 8));
        log += "r16 " + std::to_string(address - kRegisters) + ";";
        return 0x8281u;
    }
    std::uint8_t read8(std::uint32_t address) override {
        if (address < kRamSize) return memory[address];
        log += "r8 " + std::to_string(address - kRegisters) + ";";
        return 0x91u;
    }
    void write32(std::uint32_t address, std::uint32_t value) override {
        if (address < kRamSize) {
            std::memcpy(&memory[address], &value, 4);
            return;
        }
        if (cpu != nullptr) accessPc = cpu->currentPc();
        log += "w32 " + std::to_string(address - kRegisters) + "=" + std::to_string(value) + ";";
    }
    void write16(std::uint32_t address, std::uint16_t value) override {
        if (address < kRamSize) {
            std::memcpy(&memory[address], &value, 2);
            return;
        }
        log += "w16 " + std::to_string(address - kRegisters) + "=" + std::to_string(value) + ";";
    }
    void write8(std::uint32_t address, std::uint8_t value) override {
        if (address < kRamSize) {
            memory[address] = value;
            return;
        }
        log += "w8 " + std::to_string(address - kRegisters) + "=" + std::to_string(value) + ";";
    }
    bool fetchable(std::uint32_t address) const override { return address < kRamSize; }
    std::uint8_t* ram(std::uint32_t& mask) override {
        mask = direct ? kRamSize - 1 : 0;
        return direct ? memory.data() : nullptr;
    }

    std::uint32_t word(std::uint32_t address) const {
        std::uint32_t value;
        std::memcpy(&value, &memory[address], 4);
        return value;
    }
    void put(std::uint32_t address, std::initializer_list<std::uint32_t> words) {
        for (std::uint32_t w : words) {
            std::memcpy(&memory[address], &w, 4);
            address += 4;
        }
    }
};

constexpr std::uint32_t kMovsPcLr = 0xE1B0F00E;
constexpr std::uint32_t kSubsPcLr4 = 0xE25EF004;
constexpr std::uint32_t kMovR0_1 = 0xE3A00001;
constexpr std::uint32_t kMovR0_2 = 0xE3A00002;
constexpr std::uint32_t kMovR1_7 = 0xE3A01007;
constexpr std::uint32_t kMovR8_0x99 = 0xE3A08099;
constexpr std::uint32_t kBranchSelf = 0xEAFFFFFE;
constexpr std::uint32_t kUser = Arm7::kModeUser;

class Arm7Test : public testing::Test {
protected:
    void SetUp() override {
        cpu.reset();
        bus.cpu = &cpu;
    }
    // Runs `n` instructions, one run(1) each.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) cpu.run(1);
    }
    // Puts the core in user mode with interrupts enabled at `pc`.
    void startUser(std::uint32_t pc) {
        cpu.setCpsr(kUser);
        cpu.setReg(15, pc);
    }

    TestBus bus;
    Arm7 cpu{bus};
};

TEST_F(Arm7Test, ResetsIntoSupervisorModeWithInterruptsMaskedAtZero) {
    cpu.setCpsr(kUser);
    cpu.setReg(15, 0x1234);
    cpu.reset();
    EXPECT_EQ(cpu.cpsr(), Arm7::kModeSupervisor | Arm7::kMaskIrq | Arm7::kMaskFiq);
    EXPECT_EQ(cpu.reg(15), 0u);
    EXPECT_FALSE(cpu.stopped());
}

TEST_F(Arm7Test, EachModeKeepsItsOwnBankedRegisters) {
    const std::uint32_t modes[] = {Arm7::kModeUser,  Arm7::kModeFiq,       Arm7::kModeIrq,
                                   Arm7::kModeSupervisor, Arm7::kModeAbort, Arm7::kModeUndefined};
    for (std::uint32_t mode : modes) {
        cpu.setCpsr(mode | Arm7::kMaskIrq | Arm7::kMaskFiq);
        for (unsigned n = 8; n <= 14; ++n) cpu.setReg(n, mode * 0x100 + n);
    }
    for (std::uint32_t mode : modes) {
        cpu.setCpsr(mode | Arm7::kMaskIrq | Arm7::kMaskFiq);
        for (unsigned n = 8; n <= 14; ++n) {
            // FIQ banks r8-r14; the others r13-r14, and share r8-r12 with
            // user mode, which was the last to write them... before FIQ.
            std::uint32_t expected = mode * 0x100 + n;
            if (n < 13 && mode != Arm7::kModeFiq) expected = Arm7::kModeUndefined * 0x100 + n;
            EXPECT_EQ(cpu.reg(n), expected) << "mode " << mode << " r" << n;
        }
    }
    // System mode is user mode with privileges: the same registers.
    cpu.setCpsr(Arm7::kModeSystem);
    EXPECT_EQ(cpu.reg(13), Arm7::kModeUser * 0x100 + 13);
    EXPECT_EQ(cpu.reg(14), Arm7::kModeUser * 0x100 + 14);
}

TEST_F(Arm7Test, SoftwareInterruptEntersSupervisorModeAndMovsReturns) {
    bus.put(0x08, {kMovsPcLr});
    bus.put(0x1000, {0xEF000012, kMovR0_2});
    cpu.setCpsr(Arm7::kModeSupervisor);
    cpu.setReg(13, 0x5000);
    startUser(0x1000);
    cpu.setReg(13, 0x7000);
    cpu.setCpsr(kUser | Arm7::kFlagC | Arm7::kFlagZ);
    step();
    EXPECT_EQ(cpu.reg(15), 0x08u);
    EXPECT_EQ(cpu.cpsr() & 0x1F, Arm7::kModeSupervisor);
    EXPECT_NE(cpu.cpsr() & Arm7::kMaskIrq, 0u);
    EXPECT_EQ(cpu.cpsr() & Arm7::kMaskFiq, 0u);
    EXPECT_EQ(cpu.spsr(), kUser | Arm7::kFlagC | Arm7::kFlagZ);
    EXPECT_EQ(cpu.reg(14), 0x1004u);
    EXPECT_EQ(cpu.reg(13), 0x5000u);
    step();
    EXPECT_EQ(cpu.reg(15), 0x1004u);
    EXPECT_EQ(cpu.cpsr(), kUser | Arm7::kFlagC | Arm7::kFlagZ);
    EXPECT_EQ(cpu.reg(13), 0x7000u);
}

// Encodings this ARMv4 core has no instruction for: they take the undefined
// instruction trap with the link register at the next instruction.
TEST_F(Arm7Test, UndefinedAndCoprocessorInstructionsTrapToTheUndefinedVector) {
    struct Case {
        std::uint32_t op;
        const char* what;
    };
    const Case cases[] = {
        {0xE6000010, "register-offset load space with bit 4"},
        {0xEE010F10, "MCR"},
        {0xED900100, "LDC"},
        {0xEE000100, "CDP"},
        {0xE1C000D0, "LDRD (ARMv5)"},
        {0xE16F0F11, "CLZ (ARMv5)"},
        {0xE1000050, "QADD (ARMv5)"},
        {0xE0600090, "multiply with bit 22"},
    };
    for (const Case& c : cases) {
        cpu.reset();
        bus.put(0x2000, {c.op});
        startUser(0x2000);
        step();
        EXPECT_EQ(cpu.reg(15), 0x04u) << c.what;
        EXPECT_EQ(cpu.cpsr() & 0x1F, Arm7::kModeUndefined) << c.what;
        EXPECT_EQ(cpu.reg(14), 0x2004u) << c.what;
        EXPECT_EQ(cpu.spsr(), kUser) << c.what;
    }
}

// IRQ and FIQ: taken between instructions while unmasked, with the link
// register one word past the next instruction, so that SUBS pc, lr, #4
// returns to it; FIQ also masks FIQ and has its own r8-r12.
TEST_F(Arm7Test, InterruptsEnterTheirVectorAndSubsReturnsToTheNextInstruction) {
    struct Case {
        bool fiq;
        std::uint32_t vector;
        std::uint32_t mode;
        std::uint32_t masks;
        std::uint32_t userR8; // r8 in user mode after the handler wrote its own
    };
    const Case cases[] = {
        {false, 0x18, Arm7::kModeIrq, Arm7::kMaskIrq, 0x99},
        {true, 0x1C, Arm7::kModeFiq, Arm7::kMaskIrq | Arm7::kMaskFiq, 0x88},
    };
    for (const Case& c : cases) {
        cpu.reset();
        bus.put(0x18, {0xEA00007C}); // b 0x210
        bus.put(0x1C, {0xEA00007B}); // b 0x210
        bus.put(0x210, {kMovR8_0x99, kSubsPcLr4});
        bus.put(0x1000, {kMovR0_1, kMovR0_2, kMovR1_7});
        startUser(0x1000);
        cpu.setReg(8, 0x88);
        step();
        c.fiq ? cpu.setFiq(true) : cpu.setIrq(true);
        step(); // entry, then the vector's branch
        EXPECT_EQ(cpu.reg(15), 0x210u);
        EXPECT_EQ(cpu.cpsr() & 0x1F, c.mode);
        EXPECT_EQ(cpu.cpsr() & (Arm7::kMaskIrq | Arm7::kMaskFiq), c.masks);
        EXPECT_EQ(cpu.reg(14), 0x1008u);
        EXPECT_EQ(cpu.spsr(), kUser);
        c.fiq ? cpu.setFiq(false) : cpu.setIrq(false);
        step(2);
        EXPECT_EQ(cpu.reg(15), 0x1004u);
        EXPECT_EQ(cpu.cpsr(), kUser);
        EXPECT_EQ(cpu.reg(8), c.userR8);
        step();
        EXPECT_EQ(cpu.reg(0), 2u);
    }
}

TEST_F(Arm7Test, MaskedInterruptsWaitAndFiqComesBeforeIrq) {
    bus.put(0x18, {kBranchSelf});
    bus.put(0x1C, {kBranchSelf});
    bus.put(0x1000, {kMovR0_1, kMovR0_2});
    startUser(0x1000);
    cpu.setCpsr(kUser | Arm7::kMaskIrq | Arm7::kMaskFiq);
    cpu.setIrq(true);
    cpu.setFiq(true);
    step();
    EXPECT_EQ(cpu.reg(15), 0x1004u);
    cpu.setCpsr(kUser | Arm7::kMaskFiq);
    step();
    EXPECT_EQ(cpu.cpsr() & 0x1F, Arm7::kModeIrq);
    cpu.reset();
    startUser(0x1000);
    cpu.setIrq(true);
    cpu.setFiq(true);
    step();
    EXPECT_EQ(cpu.cpsr() & 0x1F, Arm7::kModeFiq);
    EXPECT_EQ(cpu.reg(15), 0x1Cu);
}

TEST_F(Arm7Test, MsrWritesOnlyTheFieldsItNamesAndUserModeOnlyTheFlags) {
    struct Case {
        std::uint32_t mode;
        std::uint32_t op;
        std::uint32_t r0;
        std::uint32_t cpsr; // expected after
        std::uint32_t spsr;
    };
    const std::uint32_t irq = Arm7::kModeIrq | Arm7::kMaskIrq;
    const Case cases[] = {
        // msr spsr_f, r0: the flags byte only
        {irq, 0xE168F000, 0xA00000FF, irq, 0xA0000000 | Arm7::kModeSupervisor},
        // msr spsr_c, #0x1F
        {irq, 0xE361F01F, 0, irq, Arm7::kModeSystem},
        // msr cpsr_fc, r0 in user mode: the flags change, the mode does not
        {kUser, 0xE129F000, 0x500000D3, kUser | 0x50000000, kUser | 0x50000000},
        // msr cpsr_fc, r0 in IRQ mode: to supervisor mode
        {irq, 0xE129F000, 0x30000093, 0x30000093, Arm7::kModeSupervisor},
        // a mode that does not exist is not taken
        {irq, 0xE129F000, 0x80000095, 0x80000092, 0},
    };
    for (const Case& c : cases) {
        cpu.reset();
        // Each privileged mode starts with a supervisor-mode SPSR.
        for (std::uint32_t mode : {Arm7::kModeIrq, Arm7::kModeSupervisor}) {
            cpu.setCpsr(mode | Arm7::kMaskIrq);
            bus.put(0x3000, {0xE169F000}); // msr spsr_fc, r0
            cpu.setReg(0, Arm7::kModeSupervisor);
            cpu.setReg(15, 0x3000);
            step();
        }
        bus.put(0x3000, {c.op});
        cpu.setCpsr(c.mode);
        cpu.setReg(0, c.r0);
        cpu.setReg(15, 0x3000);
        step();
        EXPECT_EQ(cpu.cpsr(), c.cpsr) << std::hex << c.op;
        if (c.spsr != 0) {
            EXPECT_EQ(cpu.spsr(), c.spsr) << std::hex << c.op;
        }
    }
}

TEST_F(Arm7Test, MrsReadsTheSpsrOfTheCurrentMode) {
    bus.put(0x3000, {0xE14F1000, 0xE10F2000}); // mrs r1, spsr; mrs r2, cpsr
    bus.put(0x08, {kBranchSelf});
    bus.put(0x1000, {0xEF000000}); // swi 0
    startUser(0x1000);
    cpu.setCpsr(kUser | Arm7::kFlagV);
    step();
    cpu.setReg(15, 0x3000);
    step(2);
    EXPECT_EQ(cpu.reg(1), kUser | Arm7::kFlagV);
    EXPECT_EQ(cpu.reg(2), Arm7::kModeSupervisor | Arm7::kMaskIrq | Arm7::kFlagV);
}

TEST_F(Arm7Test, LdmAndStmWithSReachTheUserBankOrRestoreTheCpsr) {
    bus.put(0x4000, {0x1300, 0x1400, 0x6000 /* r1 */, 0x5000 /* pc */});
    cpu.setCpsr(kUser);
    cpu.setReg(13, 0xAAAA);
    cpu.setReg(14, 0xBBBB);
    cpu.setCpsr(Arm7::kModeSupervisor | Arm7::kMaskIrq);
    cpu.setReg(13, 0x5513);
    cpu.setReg(14, 0x5514);
    cpu.setReg(0, 0x4000);

    bus.put(0x100, {0xE8C06000}); // stmia r0, {r13, r14}^ -> 0x4000
    cpu.setReg(15, 0x100);
    step();
    EXPECT_EQ(bus.word(0x4000), 0xAAAAu);
    EXPECT_EQ(bus.word(0x4004), 0xBBBBu);

    bus.put(0x4000, {0x1300, 0x1400});
    bus.put(0x104, {0xE8D06000}); // ldmia r0, {r13, r14}^
    step();
    EXPECT_EQ(cpu.reg(13), 0x5513u);
    EXPECT_EQ(cpu.reg(14), 0x5514u);

    // msr spsr_fc, r2 with a user-mode, carry-set value, then
    // ldmia r0!, {r1, pc}^ from 0x4008: an exception return.
    bus.put(0x108, {0xE169F002, 0xE2800008, 0xE8F08002}); // msr; add r0, r0, #8; ldm
    cpu.setReg(2, kUser | Arm7::kFlagC);
    step(3);
    EXPECT_EQ(cpu.cpsr(), kUser | Arm7::kFlagC);
    EXPECT_EQ(cpu.reg(15), 0x5000u);
    EXPECT_EQ(cpu.reg(1), 0x6000u);
    EXPECT_EQ(cpu.reg(0), 0x4010u);
    EXPECT_EQ(cpu.reg(13), 0x1300u);
    EXPECT_EQ(cpu.reg(14), 0x1400u);
}

TEST_F(Arm7Test, FiqModeLdmWithSWritesUserR8) {
    bus.put(0x4000, {0x1234});
    cpu.setCpsr(kUser);
    cpu.setReg(8, 0x8888);
    cpu.setCpsr(Arm7::kModeFiq | Arm7::kMaskIrq | Arm7::kMaskFiq);
    cpu.setReg(8, 0xF8);
    cpu.setReg(0, 0x4000);
    bus.put(0x100, {0xE8D00100}); // ldmia r0, {r8}^
    cpu.setReg(15, 0x100);
    step();
    EXPECT_EQ(cpu.reg(8), 0xF8u);
    cpu.setCpsr(kUser);
    EXPECT_EQ(cpu.reg(8), 0x1234u);
}

// What stops the core, and that the stop names the address and the pc and
// lets the time pass.
TEST_F(Arm7Test, TheCoreStopsOnAWildFetchOrThumbAndSaysWhere) {
    struct Case {
        std::uint32_t r0;
        std::uint32_t op;
        const char* reason;
        const char* pc;
    };
    const Case cases[] = {
        {0x00100000, 0xE12FFF10, "0x00100000", "0x00000600"}, // bx r0 to outside RAM
        {0x00200000, 0xE1A0F000, "0x00200000", "0x00000600"}, // mov pc, r0
        {0x00001001, 0xE12FFF10, "Thumb", "0x00000600"},      // bx r0 to Thumb code
        {kUser | Arm7::kThumb, 0xE169F000, "Thumb", "0x00000604"}, // msr spsr_fc, r0; movs pc, lr
    };
    for (const Case& c : cases) {
        cpu.reset();
        bus.put(0x600, {c.op, kMovsPcLr});
        cpu.setReg(0, c.r0);
        cpu.setReg(14, 0x700);
        cpu.setReg(15, 0x600);
        for (int i = 0; i < 3 && !cpu.stopped(); ++i) step();
        ASSERT_TRUE(cpu.stopped()) << c.reason;
        EXPECT_NE(cpu.stopReason().find(c.reason), std::string::npos) << cpu.stopReason();
        EXPECT_NE(cpu.stopReason().find(c.pc), std::string::npos) << cpu.stopReason();
        EXPECT_EQ(cpu.stopReason().find('\n'), std::string::npos);
        EXPECT_EQ(cpu.run(500), 500);
    }
    cpu.reset();
    EXPECT_FALSE(cpu.stopped());
}

TEST_F(Arm7Test, BxToAnEvenAddressBranches) {
    bus.put(0x600, {0xE12FFF10});
    cpu.setReg(0, 0x2000);
    cpu.setReg(15, 0x600);
    step();
    EXPECT_EQ(cpu.reg(15), 0x2000u);
    EXPECT_FALSE(cpu.stopped());
}

// Accesses beyond the RAM the bus hands out go through its calls, aligned,
// the core rotating what comes back.
TEST_F(Arm7Test, AccessesOutsideRamGoThroughTheBusAligned) {
    struct Case {
        std::uint32_t op;
        std::uint32_t offset; // from the register window's base, in r0
        const char* log;
        std::uint32_t r1;     // after
    };
    const Case cases[] = {
        {0xE5901000, 0x10, "r32 16;", 0x44332211},      // ldr r1, [r0]
        {0xE5901000, 0x11, "r32 16;", 0x11443322},      // ldr r1, [r0] unaligned
        {0xE5D01000, 0x13, "r8 19;", 0x91},             // ldrb r1, [r0]
        {0xE1D010B0, 0x12, "r16 18;", 0x8281},          // ldrh r1, [r0]
        {0xE1D010F0, 0x12, "r16 18;", 0xFFFF8281},      // ldrsh r1, [r0]
        {0xE1D010D0, 0x12, "r8 18;", 0xFFFFFF91},       // ldrsb r1, [r0]
        {0xE5801000, 0x17, "w32 20=5;", 5},             // str r1, [r0]
        {0xE1C010B0, 0x16, "w16 22=5;", 5},             // strh r1, [r0]
        {0xE5C01000, 0x17, "w8 23=5;", 5},              // strb r1, [r0]
    };
    for (bool direct : {true, false}) {
        bus.direct = direct;
        for (const Case& c : cases) {
            cpu.reset();
            bus.log.clear();
            bus.put(0x100, {c.op});
            cpu.setReg(0, TestBus::kRegisters + c.offset);
            cpu.setReg(1, 5);
            cpu.setReg(15, 0x100);
            step();
            EXPECT_EQ(bus.log, c.log) << std::hex << c.op;
            EXPECT_EQ(cpu.reg(1), c.r1) << std::hex << c.op;
            if (bus.log.find("32") != std::string::npos) {
                EXPECT_EQ(bus.accessPc, 0x100u) << std::hex << c.op;
            }
        }
    }
}

// What qemu-arm (an ARMv5 core) does otherwise: the ARM7 rotates an
// unaligned word (LDR and SWP) so that the addressed byte comes first, reads
// LDRH from an odd address rotated and LDRSH there as a signed byte.
TEST_F(Arm7Test, UnalignedLoadsRotateAsOnTheArm7) {
    struct Case {
        std::uint32_t op;
        std::uint32_t offset; // of r0 from 0x800
        std::uint32_t r1;
    };
    const Case cases[] = {
        {0xE5901000, 0, 0x44332211}, // ldr r1, [r0]
        {0xE5901000, 1, 0x11443322},
        {0xE5901000, 2, 0x22114433},
        {0xE5901000, 3, 0x33221144},
        {0xE1001095, 2, 0x22114433}, // swp r1, r5, [r0]
        {0xE1D010B0, 1, 0x11000022}, // ldrh r1, [r0]: 0x2211 rotated right by a byte
        {0xE1D010F0, 1, 0x00000022}, // ldrsh r1, [r0]: the byte at 0x801
        {0xE1D010F0, 3, 0x00000044},
    };
    for (bool direct : {true, false}) {
        bus.direct = direct;
        for (const Case& c : cases) {
            cpu.reset();
            bus.put(0x800, {0x44332211});
            bus.put(0x100, {c.op});
            cpu.setReg(0, 0x800 + c.offset);
            cpu.setReg(5, 0xABCD);
            cpu.setReg(15, 0x100);
            step();
            EXPECT_EQ(cpu.reg(1), c.r1) << std::hex << c.op << " at +" << c.offset;
            // The swap stores the whole word, aligned.
            if (c.op == 0xE1001095) {
                EXPECT_EQ(bus.word(0x800), 0xABCDu);
            }
        }
    }
}

// Where the ARM7 reads the PC as the instruction + 12 (a shift by a
// register, a stored PC), and the empty register list, which moves nothing.
TEST_F(Arm7Test, ThePcReadsTwelveAheadWhenShiftedByARegisterOrStored) {
    struct Case {
        std::uint32_t op;
        std::uint32_t r0;
        std::uint32_t stored; // at 0x800
        std::uint32_t r2;
    };
    const Case cases[] = {
        {0xE1A0011F, 0x10C, 0, 0x800},     // mov r0, pc, lsl r1 (r1 = 0)
        {0xE28F0000, 0x108, 0, 0x800},     // add r0, pc, #0
        {0xE582F000, 0, 0x10C, 0x800},     // str pc, [r2]
        {0xE8828000, 0, 0x10C, 0x800},     // stmia r2, {pc}
        {0xE8B20000, 0, 0, 0x800},         // ldmia r2!, {}
    };
    for (const Case& c : cases) {
        cpu.reset();
        bus.put(0x800, {0});
        bus.put(0x100, {c.op});
        cpu.setReg(0, 0);
        cpu.setReg(1, 0);
        cpu.setReg(2, 0x800);
        cpu.setReg(15, 0x100);
        step();
        EXPECT_EQ(cpu.reg(0), c.r0) << std::hex << c.op;
        EXPECT_EQ(bus.word(0x800), c.stored) << std::hex << c.op;
        EXPECT_EQ(cpu.reg(2), c.r2) << std::hex << c.op;
        EXPECT_EQ(cpu.reg(15), 0x104u) << std::hex << c.op;
    }
}

TEST_F(Arm7Test, WithoutDirectRamFetchesAndLoadsUseTheBus) {
    bus.direct = false;
    bus.put(0x100, {0xE5901000, kBranchSelf}); // ldr r1, [r0]
    bus.put(0x200, {0xCAFEF00D});
    cpu.reset();
    cpu.setReg(0, 0x200);
    cpu.setReg(15, 0x100);
    step();
    EXPECT_EQ(cpu.reg(1), 0xCAFEF00Du);
    EXPECT_EQ(bus.log, "");
}

TEST_F(Arm7Test, EachInstructionClassTakesItsCycles) {
    struct Case {
        std::uint32_t op;
        std::int64_t cycles;
        const char* what;
    };
    const Case cases[] = {
        {kMovR0_1, 1, "mov"},
        {0xE1A00211, 2, "mov with a register shift"},
        {0xE5901000, 3, "ldr"},
        {0xE5801000, 2, "str"},
        {0xE590F000, 5, "ldr pc"},
        {0xE1A0F000, 3, "mov pc"},
        {0xE0010392, 2, "mul"},
        {0xE0A10392, 4, "umlal"},
        {0xE890000E, 5, "ldm of three"},
        {0xE880000E, 4, "stm of three"},
        {0xE1020091, 4, "swp"},
        {kBranchSelf, 3, "b"},
        {0x0A000000, 1, "beq not taken"},
    };
    for (const Case& c : cases) {
        cpu.reset();
        bus.put(0x100, {c.op});
        cpu.setReg(0, 0x800);
        cpu.setReg(2, 0x900);
        cpu.setReg(15, 0x100);
        EXPECT_EQ(cpu.run(1), c.cycles) << c.what;
    }
}

TEST_F(Arm7Test, RunStopsOnceTheCyclesHavePassedAndCountsInstructions) {
    bus.put(0x100, {kMovR0_1, kMovR0_2, 0xEAFFFFFC}); // mov, mov, b 0x100
    cpu.setReg(15, 0x100);
    const std::int64_t taken = cpu.run(1000);
    EXPECT_GE(taken, 1000);
    EXPECT_LT(taken, 1003);
    EXPECT_EQ(cpu.instructions(), 600u);
}

} // namespace
} // namespace dm::dreamcast
