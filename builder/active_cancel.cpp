/*
 * Holds one pointer to a flag the caller owns; while it is null, no cancellation is reported.
 */
#include "builder/active_cancel.hpp"

namespace dm::builder {
namespace {
std::atomic<const std::atomic<bool>*> activeFlag{nullptr};
}

void setActiveCancelFlag(const std::atomic<bool>* flag) {
    activeFlag.store(flag);
}

bool cancelRequested() {
    const std::atomic<bool>* flag = activeFlag.load();
    return flag != nullptr && flag->load();
}

} // namespace dm::builder
