// How fast the ARM7 core runs: a sound driver's kind of inner loop (data
// processing, a load and a store to sound RAM, a taken branch) and a plain
// counting loop, each for about a second of host time, printed as millions
// of ARM instructions a second. The sound chip needs 22.6 million ARM
// cycles a second of it.
#include "dreamcast/aica/arm7.hpp"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

class RamBus : public dm::dreamcast::Arm7Bus {
public:
    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(0x200000, 0);
    std::uint32_t read32(std::uint32_t) override { return 0; }
    std::uint16_t read16(std::uint32_t) override { return 0; }
    std::uint8_t read8(std::uint32_t) override { return 0; }
    void write32(std::uint32_t, std::uint32_t) override {}
    void write16(std::uint32_t, std::uint16_t) override {}
    void write8(std::uint32_t, std::uint8_t) override {}
    bool fetchable(std::uint32_t address) const override { return address < memory.size(); }
    std::uint8_t* ram(std::uint32_t& mask) override {
        mask = static_cast<std::uint32_t>(memory.size() - 1);
        return memory.data();
    }
};

struct Loop {
    const char* name;
    std::vector<std::uint32_t> code; // at 0x100, running forever
};

void measure(const Loop& loop) {
    RamBus bus;
    std::memcpy(&bus.memory[0x100], loop.code.data(), loop.code.size() * 4);
    dm::dreamcast::Arm7 cpu(bus);
    cpu.reset();
    cpu.setReg(15, 0x100);
    cpu.setReg(1, 0x10000);
    const auto start = std::chrono::steady_clock::now();
    std::int64_t cycles = 0;
    double seconds = 0;
    do {
        cycles += cpu.run(22'579'200 / 100);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    } while (seconds < 1.0);
    std::printf("%-40s %7.1f million instructions/s, %5.1f%% of a host core for 22.58 MHz\n", loop.name,
                static_cast<double>(cpu.instructions()) / seconds / 1e6,
                100.0 * 22'579'200.0 / (static_cast<double>(cycles) / seconds));
}

} // namespace

int main() {
    const Loop loops[] = {
        {"mixing loop (alu, ldr, str, subs, bne)",
         {0xE5912000,    // ldr r2, [r1]
          0xE0823003,    // add r3, r2, r3
          0xE1A03143,    // mov r3, r3, asr #2
          0xE5813004,    // str r3, [r1, #4]
          0xE2500001,    // subs r0, r0, #1
          0x03A00C01,    // moveq r0, #256
          0xEAFFFFF8}},  // b 0x100
        {"counting loop (add, cmp, bne)",
         {0xE2844001,    // add r4, r4, #1
          0xE3540000,    // cmp r4, #0
          0x1AFFFFFC,    // bne 0x100
          0xEAFFFFFB}},  // b 0x100
    };
    for (const Loop& loop : loops) measure(loop);
    return 0;
}
