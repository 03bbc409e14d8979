#pragma once
// Registers as data: a device whose registers are 32-bit words at 4-byte
// steps in its window. Accesses of any width read and write the low bits of
// the word they fall in (a byte at offset 1 is the word's bits 8 to 15), and
// the device's own hooks see whole words.
#include "dreamcast/memory_map.hpp"

#include <cstdint>
#include <vector>

namespace dm::dreamcast {

class RegisterFile : public Device {
public:
    /// `window` is the size of the device's address window (a power of two),
    /// which its registers repeat through.
    explicit RegisterFile(std::uint32_t window) : mask_(window - 1), words_(window / 4) {}

    std::uint32_t read(std::uint32_t address, unsigned bytes) override;
    void write(std::uint32_t address, unsigned bytes, std::uint32_t value) override;

    /// The stored word at a byte offset.
    std::uint32_t word(std::uint32_t offset) const { return words_[(offset & mask_) / 4]; }
    void setWord(std::uint32_t offset, std::uint32_t value) { words_[(offset & mask_) / 4] = value; }

protected:
    /// What a read of the word at `offset` returns; by default the stored word.
    virtual std::uint32_t readWord(std::uint32_t offset) { return word(offset); }
    /// A write of the whole word `value` (a narrow write merged into the
    /// stored word) at `offset`; by default stored. `bytes` is the access's
    /// own width.
    virtual void writeWord(std::uint32_t offset, std::uint32_t value, unsigned bytes);

private:
    std::uint32_t mask_;
    std::vector<std::uint32_t> words_;
};

} // namespace dm::dreamcast
