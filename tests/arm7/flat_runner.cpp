// Runs a flat ARM program on the ARM7 core the way qemu-arm runs it as a
// Linux user program, so that the two can be compared: the program starts in
// user mode at its load address and asks for write(1, buffer, size) and
// exit(code) with SWI 0 (the call's number in r7, as EABI Linux has it).
// What it writes goes to stdout; its exit code is ours.
//
//   arm7_flat_runner PROGRAM.bin [LOAD_ADDRESS]
#include "dreamcast/aica/arm7.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using dm::dreamcast::Arm7;

// 1 MiB of RAM at 0, all of it fetchable; the vectors hold MOVS pc, lr, so
// that the SWI that the runner serves returns to the program.
class FlatBus : public dm::dreamcast::Arm7Bus {
public:
    static constexpr std::uint32_t kSize = 0x100000;
    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(kSize, 0);

    std::uint32_t read32(std::uint32_t a) override { return a < kSize ? get<std::uint32_t>(a) : 0; }
    std::uint16_t read16(std::uint32_t a) override { return a < kSize ? get<std::uint16_t>(a) : 0; }
    std::uint8_t read8(std::uint32_t a) override { return a < kSize ? memory[a] : 0; }
    void write32(std::uint32_t a, std::uint32_t v) override { put(a, v); }
    void write16(std::uint32_t a, std::uint16_t v) override { put(a, v); }
    void write8(std::uint32_t a, std::uint8_t v) override { put(a, v); }
    bool fetchable(std::uint32_t a) const override { return a < kSize; }
    std::uint8_t* ram(std::uint32_t& mask) override {
        mask = kSize - 1;
        return memory.data();
    }

private:
    template <typename T> T get(std::uint32_t a) const {
        T v;
        std::memcpy(&v, &memory[a], sizeof v);
        return v;
    }
    template <typename T> void put(std::uint32_t a, T v) {
        if (a < kSize) std::memcpy(&memory[a], &v, sizeof v);
    }
};

constexpr std::uint64_t kInstructionLimit = 50'000'000;

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM.bin [LOAD_ADDRESS]\n", argv[0]);
        return 2;
    }
    const std::uint32_t load = argc > 2 ? static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 0)) : 0x8000;
    std::ifstream file(argv[1], std::ios::binary);
    const std::vector<char> image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    FlatBus bus;
    if (!file.good() && !file.eof()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    if (load < 0x20 || load >= FlatBus::kSize || image.size() > FlatBus::kSize - load) {
        std::fprintf(stderr, "%s does not fit at 0x%X\n", argv[1], load);
        return 2;
    }
    std::memcpy(&bus.memory[load], image.data(), image.size());
    const std::uint32_t movsPcLr = 0xE1B0F00E;
    for (std::uint32_t vector = 0; vector < 0x20; vector += 4) std::memcpy(&bus.memory[vector], &movsPcLr, 4);

    Arm7 cpu(bus);
    cpu.reset();
    cpu.setCpsr(Arm7::kModeUser);
    cpu.setReg(13, FlatBus::kSize - 0x100);
    cpu.setReg(15, load);
    while (cpu.instructions() < kInstructionLimit) {
        cpu.run(1);
        if (cpu.stopped()) {
            std::fprintf(stderr, "%s\n", cpu.stopReason().c_str());
            return 3;
        }
        if (cpu.reg(15) == 0x04 || cpu.reg(15) == 0x10 || cpu.reg(15) == 0x0C) {
            std::fprintf(stderr, "exception at vector 0x%X, from 0x%X\n", cpu.reg(15), cpu.reg(14));
            return 3;
        }
        if (cpu.reg(15) != 0x08) continue;
        // SWI: r7 the call, r0-r2 its arguments (shared by user and
        // supervisor mode); the result goes back in r0.
        const std::uint32_t call = cpu.reg(7);
        if (call == 1) {
            std::fflush(stdout);
            return static_cast<int>(cpu.reg(0) & 0xFF);
        }
        if (call != 4) {
            std::fprintf(stderr, "unknown system call %u from 0x%X\n", call, cpu.reg(14));
            return 3;
        }
        const std::uint32_t buffer = cpu.reg(1);
        const std::uint32_t size = cpu.reg(2);
        if (cpu.reg(0) != 1 || buffer >= FlatBus::kSize || size > FlatBus::kSize - buffer) {
            std::fprintf(stderr, "bad write(%u, 0x%X, %u) from 0x%X\n", cpu.reg(0), buffer, size, cpu.reg(14));
            return 3;
        }
        std::fwrite(&bus.memory[buffer], 1, size, stdout);
        cpu.setReg(0, size);
    }
    std::fprintf(stderr, "no exit after %llu instructions\n", static_cast<unsigned long long>(kInstructionLimit));
    return 3;
}
