// Runs one translated SH-4 test program: loads its ELF file, gives it a
// stack, enters the translated code and serves the Linux system calls the
// test programs make (write, exit and exit_group) from the trap handler.
// Prints what the program writes and exits with its exit code, so that its
// behaviour can be compared byte for byte with the same program under
// qemu-sh4. Any other call ends the run with a line naming its number.
#include "sh4/runner.hpp"
#include "tests/sh4/harness/elf_image.hpp"

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kStackTop = zr::sh4::Sh4Bus::kRamBase + zr::sh4::Sh4Bus::kRamSize - 0x100u;
// The kernel takes trapa #0x10 to #0x17 alike as a system call (the low
// bits once told the number of arguments).
constexpr std::uint32_t kFirstSyscallTrap = 0x10;
constexpr std::uint32_t kLastSyscallTrap = 0x17;
constexpr std::uint32_t kSysExit = 1;
constexpr std::uint32_t kSysWrite = 4;
constexpr std::uint32_t kSysExitGroup = 252;
constexpr std::uint32_t kEbadf = 9;

struct Exit {
    int code = 0;
};

void serveSyscall(zr::sh4::Sh4State& s, zr::sh4::Sh4Bus& bus, Exit& exit) {
    const std::uint32_t number = s.r[3];
    if (number == kSysExit || number == kSysExitGroup) {
        exit.code = static_cast<int>(s.r[4] & 0xFFu);
        s.halted = true;
        return;
    }
    if (number != kSysWrite) throw std::runtime_error("unsupported system call " + std::to_string(number));
    std::FILE* out = s.r[4] == 1 ? stdout : s.r[4] == 2 ? stderr : nullptr;
    if (!out) {
        s.r[0] = 0u - kEbadf;
        return;
    }
    std::vector<char> bytes(s.r[6]);
    for (std::uint32_t i = 0; i < s.r[6]; ++i) bytes[i] = static_cast<char>(bus.read8(s.r[5] + i));
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), out);
    s.r[0] = s.r[6];
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PROGRAM.elf\n", argv[0]);
        return 2;
    }
    zr::sh4::Sh4State s;
    zr::sh4::Sh4Bus bus;
    Exit exit;
    try {
        const dm::sh4test::LoadedProgram program = dm::sh4test::loadElf(argv[1], bus);
        s.set_sr(0);              // user mode, register bank 0
        s.set_fpscr(zr::sh4::kFpscrPr); // what Linux gives a new process
        s.r[15] = kStackTop;
        s.pc = program.entry;
        // sleep waits for an interrupt; these programs have none, so
        // execution goes on after the instruction.
        s.on_sleep = [](zr::sh4::Sh4State&) {};
        s.on_trapa = [&](zr::sh4::Sh4State& st, std::uint32_t number) {
            if (number < kFirstSyscallTrap || number > kLastSyscallTrap) {
                throw std::runtime_error("unexpected trapa #" + std::to_string(number));
            }
            serveSyscall(st, bus, exit);
            st.pc += 2;
        };
        zr::sh4::run(dm::image::runBlock, s, bus, {program.base, program.size});
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "sh4-harness: %s (pc 0x%08X)\n", e.what(), static_cast<unsigned>(s.pc));
        return 125;
    }
    std::fflush(stdout);
    return exit.code;
}
