// The ARM7 in its place: a program the SH-4 writes into sound RAM runs from
// address 0 once ARMRST (0x00702C00 bit 0) is cleared, reaches sound RAM at
// 0 and the chip's registers at 0x800000, takes timer A's FIQ as KallistiOS's
// crt0.s does, and, run wild, stops the sound with one log line.
#include "aica_fixture.hpp"

namespace dm::dreamcast {
namespace {

constexpr std::uint32_t kB = 0xEA000000;          // b, 24-bit word offset from pc + 8
constexpr std::uint32_t kLoop = 0xEAFFFFFE;       // b .
constexpr std::uint32_t kMovR1Regs = 0xE3A01880;  // mov r1, #0x800000
constexpr std::uint32_t kAddR1Common = 0xE2811C28; // add r1, r1, #0x2800
constexpr std::uint32_t kMovR2Bit5 = 0xE3A02020;  // mov r2, #0x20
constexpr std::uint32_t kStrR2Mcipd = 0xE58120B8; // str r2, [r1, #0xB8]
constexpr std::uint32_t kMovR3 = 0xE3A03042;      // mov r3, #0x42
constexpr std::uint32_t kMovR4 = 0xE3A04CFF;      // mov r4, #0xFF00
constexpr std::uint32_t kStrR3R4 = 0xE5843000;    // str r3, [r4]
constexpr std::uint32_t kStrbR3R4Mirror = 0xE5C43000; // strb r3, [r4]

class ArmTest : public test::AicaFixture {
protected:
    void load(const std::vector<std::uint32_t>& words, std::uint32_t at = 0) {
        putRam(at, words.data(), words.size() * 4);
    }
    void release() { write(kArmReset, 0); }
};

TEST_F(ArmTest, HeldInResetUntilArmrstIsCleared) {
    load({kMovR3, kMovR4, kStrR3R4, kLoop});
    aica.produce(4);
    EXPECT_FALSE(aica.armRunning());
    EXPECT_EQ(aica.soundRamBytes()[0xFF00], 0u);
    release();
    aica.produce(1);
    EXPECT_TRUE(aica.armRunning());
    EXPECT_EQ(aica.soundRamBytes()[0xFF00], 0x42u);
}

TEST_F(ArmTest, TheArmWritesRegistersAtItsOwnAddressAndInterruptsTheSh4) {
    write(0x28BC, 0x7FF);
    write(0x28B4, 0x20); // MCIEB: the ARM's interrupt to the SH-4
    load({kMovR1Regs, kAddR1Common, kMovR2Bit5, kStrR2Mcipd, kLoop});
    release();
    aica.produce(2);
    EXPECT_EQ(read(0x28B8) & 0x20u, 0x20u);
    EXPECT_EQ(asic.read(kIstext, 4) & 2u, 2u);
}

TEST_F(ArmTest, SoundRamRepeatsThroughTheArmsLowerEightMegabytes) {
    // r4 = 0xFF00 + 0x200000 * 3: the fourth copy.
    load({kMovR3, kMovR4, 0xE2844606 /* add r4, r4, #0x600000 */, kStrbR3R4Mirror, kLoop});
    release();
    aica.produce(1);
    EXPECT_EQ(aica.soundRamBytes()[0xFF00], 0x42u);
}

TEST_F(ArmTest, TimerAsFiqIsTakenAndClearedAsKallistiOsDoes) {
    // 0x00: b 0x40; 0x1C: the FIQ handler counts in r5, clears SCIPD bit 6
    // through SCIRE (r7), and returns.
    std::vector<std::uint32_t> program(0x60 / 4, kLoop);
    program[0] = kB | ((0x40 - 8) / 4);
    program[0x1C / 4] = 0xE2855001;     // add r5, r5, #1
    program[0x20 / 4] = 0xE5876000;     // str r6, [r7]
    program[0x24 / 4] = 0xE25EF004;     // subs pc, lr, #4
    program[0x40 / 4] = 0xE3A05000;     // mov r5, #0
    program[0x44 / 4] = 0xE3A07880;     // mov r7, #0x800000
    program[0x48 / 4] = 0xE2877C28;     // add r7, r7, #0x2800
    program[0x4C / 4] = 0xE28770A4;     // add r7, r7, #0xA4 (SCIRE)
    program[0x50 / 4] = 0xE3A06040;     // mov r6, #0x40
    program[0x54 / 4] = 0xE10F0000;     // mrs r0, cpsr
    program[0x58 / 4] = 0xE3C00040;     // bic r0, r0, #0x40 (FIQ on)
    program[0x5C / 4] = 0xE121F000;     // msr cpsr_c, r0
    program.push_back(kLoop);
    load(program);
    write(0x28A4, 0x7FF);
    write(0x289C, 0x40); // SCIEB: timer A
    write(0x2890, 0);    // overflows every 256 samples
    release();
    aica.produce(256 * 10 + 8);
    EXPECT_EQ(aica.arm().reg(5), 10u);
    EXPECT_EQ(read(0x28A0) & 0x40u, 0u) << "the handler cleared it";
}

TEST_F(ArmTest, AccessesWhereNothingAnswersReadZeroAndSayWhereAFewTimes) {
    // r4 = 0x01000000; ldr r5, [r4] and str r3, [r4] again and again.
    load({0xE3A04401 /* mov r4, #0x01000000 */, kMovR3, 0xE5945000 /* ldr r5, [r4] */,
          0xE5843000 /* str r3, [r4] */, 0xEAFFFFFC /* b 8 */});
    aica.arm().setReg(5, 7);
    release();
    aica.produce(4);
    EXPECT_TRUE(aica.armRunning()) << "a data access does not stop the core";
    EXPECT_EQ(aica.arm().reg(5), 0u);
    ASSERT_EQ(log.size(), 4u);
    EXPECT_NE(log[0].find("read 32 bits at 0x01000000"), std::string::npos) << log[0];
    EXPECT_NE(log[0].find("pc 0x00000008"), std::string::npos) << log[0];
    EXPECT_NE(log[1].find("wrote 32 bits at 0x01000000"), std::string::npos) << log[1];
    EXPECT_NE(log[3].find("no more such lines"), std::string::npos) << log[3];
}

TEST_F(ArmTest, KallistiOsIdleLoopBranchesBelowZeroAndComesRound) {
    load({0xEAFFFFF8}); // spu_init's loop: b 0xFFFFFFE8
    release();
    aica.produce(64);
    EXPECT_TRUE(aica.armRunning());
    EXPECT_TRUE(log.empty());
    EXPECT_LT(aica.arm().reg(15) + 0x18u, 0x28u) << "within the loop, 0xFFFFFFE8 to 0 and its pipeline";
}

TEST_F(ArmTest, ADriverRunWildStopsTheSoundWithOneLogLine) {
    putPcm16(kSampleAt, std::vector<std::int16_t>(4, 0x4000));
    setUpChannel(0, 0, 0, 4, true);
    keyOn(0);
    load({0xE3A0F401}); // mov pc, #0x01000000: outside sound RAM
    release();
    aica.produce(64);
    EXPECT_FALSE(aica.armRunning());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("sound CPU stopped"), std::string::npos) << log[0];
    EXPECT_EQ(left(63), 0);
    aica.produce(64);
    EXPECT_EQ(log.size(), 1u) << "said once";
    // A new reset lets a new driver run.
    load({kMovR3, kMovR4, kStrR3R4, kLoop});
    write(kArmReset, 1);
    release();
    aica.produce(1);
    EXPECT_TRUE(aica.armRunning());
    EXPECT_EQ(aica.soundRamBytes()[0xFF00], 0x42u);
}

} // namespace
} // namespace dm::dreamcast
