#include "dreamcast/holly/maple.hpp"

namespace dm::dreamcast {
namespace {

constexpr std::uint32_t kMdstar = 0x04;
constexpr std::uint32_t kMdtsel = 0x10;
constexpr std::uint32_t kMden = 0x14;
constexpr std::uint32_t kMdst = 0x18;
/// What an empty port answers in place of a frame.
constexpr std::uint32_t kNoDevice = 0xFFFFFFFFu;
/// A list at 2 Mbit/s with one short frame per port takes about this long.
constexpr Cycles kListCycles = kCpuHz / 5000;
/// A list longer than this is taken as a damaged one and stopped.
constexpr unsigned kMostDescriptors = 256;

} // namespace

Maple::Maple(zr::sh4::Sh4Bus& bus, Scheduler& scheduler, SystemAsic& asic)
    : RegisterFile(kSize), bus_(bus), scheduler_(scheduler), asic_(asic) {
    done_ = scheduler_.add([this] {
        busy_ = false;
        asic_.raise(HollyEvent::MapleDmaDone);
    });
}

void Maple::onVblank() {
    if ((word(kMdtsel) & 1u) && (word(kMden) & 1u)) start();
}

std::uint32_t Maple::readWord(std::uint32_t offset) {
    if (offset == kMdst) return busy_ ? 1u : 0u;
    return word(offset);
}

void Maple::writeWord(std::uint32_t offset, std::uint32_t value, unsigned bytes) {
    if (offset == kMdst) {
        if ((value & 1u) && (word(kMden) & 1u)) start();
        return;
    }
    RegisterFile::writeWord(offset, value, bytes);
}

void Maple::start() {
    if (busy_) return;
    busy_ = true;
    runList();
    scheduler_.schedule(done_, scheduler_.now() + kListCycles);
}

/// Each descriptor: a control word (bit 31 ends the list, bits 10 to 8 the
/// pattern, bits 7 to 0 the frame's length in words after its header), the
/// address its answer goes to, then the frame. Patterns other than a normal
/// transfer carry no address or frame.
void Maple::runList() {
    std::uint32_t address = word(kMdstar);
    for (unsigned i = 0; i < kMostDescriptors; ++i) {
        const std::uint32_t control = bus_.read32(address);
        const bool last = (control >> 31) != 0;
        if (((control >> 8) & 7u) == 0) {
            const std::uint32_t answer = bus_.read32(address + 4);
            bus_.write32(answer, kNoDevice);
            address += 8 + 4 * ((control & 0xFFu) + 1);
        } else {
            address += 4;
        }
        if (last) break;
    }
}

} // namespace dm::dreamcast
