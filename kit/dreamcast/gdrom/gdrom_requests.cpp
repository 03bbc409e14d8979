/*
 * Keeps commands in the order sent, under ids whose count goes on through removal and clearing, so
 * an old id is not soon handed out again.
 */
#include "dreamcast/gdrom/gdrom_requests.hpp"

#include <algorithm>
#include <limits>

namespace dm::dreamcast {

std::int32_t GdromRequests::add(std::uint32_t command, const std::array<std::uint32_t, 4>& params) {
    // Finished requests count towards the 16 until they are removed.
    if (requests_.size() >= kCapacity) return 0;
    // After 2147483647 the next id is 1, since 0 tells the caller the queue is full.
    lastId_ = lastId_ == std::numeric_limits<std::int32_t>::max() ? 1 : lastId_ + 1;
    GdromRequest request;
    request.id = lastId_;
    request.command = command;
    request.params = params;
    requests_.push_back(request);
    return request.id;
}

GdromRequest* GdromRequests::find(std::int32_t id) {
    const auto found = std::find_if(requests_.begin(), requests_.end(),
                                    [id](const GdromRequest& request) { return request.id == id; });
    return found == requests_.end() ? nullptr : &*found;
}

// Finished requests not yet removed are skipped, so they do not hold up the next one.
GdromRequest* GdromRequests::current() {
    const auto found = std::find_if(requests_.begin(), requests_.end(),
                                    [](const GdromRequest& request) { return !request.finished(); });
    return found == requests_.end() ? nullptr : &*found;
}

void GdromRequests::remove(std::int32_t id) {
    std::erase_if(requests_, [id](const GdromRequest& request) { return request.id == id; });
}

} // namespace dm::dreamcast
