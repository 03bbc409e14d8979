/*
 * Keeps both queues as plain bytes that reads and writes reach directly; only prefetch puts them
 * on the bus, and a queue keeps its contents afterwards.
 */
#include "dreamcast/sh4/store_queues.hpp"

#include <cstring>

namespace dm::dreamcast {

std::uint32_t StoreQueues::read(std::uint32_t address, unsigned bytes) {
    return loadLittle(&queues_[(address >> 5) & 1u][address & 31u], bytes);
}

void StoreQueues::write(std::uint32_t address, unsigned bytes, std::uint32_t value) {
    storeLittle(&queues_[(address >> 5) & 1u][address & 31u], bytes, value);
}

bool StoreQueues::prefetch(std::uint32_t address) {
    // The unsigned subtraction wraps for addresses below kBase, so one comparison checks both ends
    // of the area.
    if (address - kBase >= kSize) return false;
    const unsigned n = (address >> 5) & 1u;
    const std::uint32_t target = ccn_.storeQueueArea(n) | (address & 0x03FFFFE0u);
    for (unsigned i = 0; i < 8; ++i) {
        std::uint32_t word;
        std::memcpy(&word, &queues_[n][i * 4], 4);
        bus_.write32(target + i * 4, word);
    }
    return true;
}

} // namespace dm::dreamcast
