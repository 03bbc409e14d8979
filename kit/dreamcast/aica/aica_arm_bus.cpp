#include "dreamcast/aica/aica_arm_bus.hpp"

#include "dreamcast/memory_map.hpp"

namespace dm::dreamcast {

std::uint32_t AicaArmBus::read(std::uint32_t address, unsigned bytes) {
    if (address < kRamWindow) return loadLittle(ram_ + (address & ramMask_), bytes);
    if (address - kRegisterBase < kRegisterSize) return registers_.read(address - kRegisterBase, bytes);
    return 0;
}

void AicaArmBus::write(std::uint32_t address, unsigned bytes, std::uint32_t value) {
    if (address < kRamWindow) {
        storeLittle(ram_ + (address & ramMask_), bytes, value);
    } else if (address - kRegisterBase < kRegisterSize) {
        registers_.write(address - kRegisterBase, bytes, value);
    }
}

} // namespace dm::dreamcast
