/*
 * Reads of port A's data register get bits 8 and 9 as 0, while the stored word keeps them.
 */
#include "dreamcast/sh4/bsc.hpp"

namespace dm::dreamcast {
namespace {

constexpr std::uint32_t kPdtra = 0x30;
constexpr std::uint32_t kCableBits = 0x0300u;

} // namespace

std::uint32_t Bsc::readWord(std::uint32_t offset) {
    if (offset == kPdtra) return word(offset) & ~kCableBits;
    return word(offset);
}

} // namespace dm::dreamcast
