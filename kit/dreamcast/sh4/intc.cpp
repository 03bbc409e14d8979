/*
 * Picks the interrupt in one pass over the sources, calling pending() only where the level beats
 * both mask and best so far.
 */
#include "dreamcast/sh4/intc.hpp"

namespace dm::dreamcast {

std::optional<TakenInterrupt> Intc::highest(unsigned mask) const {
    std::optional<TakenInterrupt> best;
    for (const InterruptSource& source : sources_) {
        const unsigned level = source.level();
        if (level <= mask || (best && level <= best->level)) continue;
        if (source.pending()) best = TakenInterrupt{source.intevt, level};
    }
    return best;
}

} // namespace dm::dreamcast
