#include "tests/sh4/harness/elf_image.hpp"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace dm::sh4test {

namespace {

constexpr std::uint16_t kMachineSh = 42;
constexpr std::uint32_t kLoad = 1;

std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) {
    if (at + 4 > b.size()) throw std::runtime_error("truncated ELF file");
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

std::uint16_t u16(const std::vector<std::uint8_t>& b, std::size_t at) {
    if (at + 2 > b.size()) throw std::runtime_error("truncated ELF file");
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

} // namespace

LoadedProgram loadElf(const std::string& path, zr::sh4::Sh4Bus& bus) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < 52 || std::memcmp(file.data(), "\x7f" "ELF", 4) != 0 || file[4] != 1 || file[5] != 1 ||
        u16(file, 18) != kMachineSh) {
        throw std::runtime_error(path + ": not a 32-bit little-endian SH ELF file");
    }
    LoadedProgram program;
    program.entry = u32(file, 24);
    const std::uint32_t phoff = u32(file, 28);
    const std::uint16_t phentsize = u16(file, 42);
    const std::uint16_t phnum = u16(file, 44);
    std::uint32_t low = 0xFFFFFFFFu, high = 0;
    for (unsigned i = 0; i < phnum; ++i) {
        const std::size_t at = phoff + std::size_t(i) * phentsize;
        if (u32(file, at) != kLoad) continue;
        const std::uint32_t offset = u32(file, at + 4);
        const std::uint32_t vaddr = u32(file, at + 8);
        const std::uint32_t filesz = u32(file, at + 16);
        if (std::size_t(offset) + filesz > file.size()) throw std::runtime_error(path + ": segment beyond end of file");
        bus.copyIn(vaddr, file.data() + offset, filesz);
        if (filesz == 0) continue;
        low = std::min(low, vaddr);
        high = std::max(high, vaddr + filesz);
    }
    if (low > high) throw std::runtime_error(path + ": no loadable segment");
    program.base = low;
    program.size = high - low;
    return program;
}

} // namespace dm::sh4test
