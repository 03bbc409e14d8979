/*
 * Turns an access of any width into one on the whole word around it, handled by the readWord and
 * writeWord hooks.
 */
#include "dreamcast/register_file.hpp"

namespace dm::dreamcast {
namespace {

// Four bytes are a case apart because shifting a 32-bit value by 32 is undefined.
std::uint32_t widthMask(unsigned bytes) { return bytes >= 4 ? 0xFFFFFFFFu : (1u << (bytes * 8)) - 1u; }

} // namespace

std::uint32_t RegisterFile::read(std::uint32_t address, unsigned bytes) {
    const std::uint32_t offset = address & mask_;
    const unsigned shift = (offset & 3u) * 8;
    return (readWord(offset & ~3u) >> shift) & widthMask(bytes);
}

void RegisterFile::write(std::uint32_t address, unsigned bytes, std::uint32_t value) {
    const std::uint32_t offset = address & mask_;
    const unsigned shift = (offset & 3u) * 8;
    const std::uint32_t mask = widthMask(bytes) << shift;
    // Merges into the stored word, not readWord's result: byte 0xAB at offset 1 over 0x11223344
    // gives 0x1122AB44.
    const std::uint32_t merged = (word(offset & ~3u) & ~mask) | ((value << shift) & mask);
    writeWord(offset & ~3u, merged, bytes);
}

void RegisterFile::writeWord(std::uint32_t offset, std::uint32_t value, unsigned) { setWord(offset, value); }

} // namespace dm::dreamcast
