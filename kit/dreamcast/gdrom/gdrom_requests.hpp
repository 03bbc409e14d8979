#pragma once
// The GD-ROM services' command queue: what a program sent, under the request
// id it was given, and what a check of that id reports until the program has
// seen the end of it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>

namespace dm::dreamcast {

/// What checking a request returns in r0.
enum class RequestStatus : std::int32_t {
    Failed = -1,    ///< the error block says why
    NotFound = 0,   ///< no such request (or its end was already reported)
    Processing = 1, ///< waiting its turn, or under way
    Completed = 2,
    Streaming = 3,  ///< a stream read whose end the boot ROM has not yet seen
};

/// The four words a check writes: err1 (the drive's sense key), err2 (its
/// additional sense code), the bytes moved so far, and what the drive waits
/// for (0 nothing, 1 an interrupt).
struct RequestBlock {
    std::uint32_t senseKey = 0;
    std::uint32_t senseCode = 0;
    std::uint32_t bytes = 0;
    std::uint32_t waiting = 0;
};

struct GdromRequest {
    std::int32_t id = 0;
    std::uint32_t command = 0;
    std::array<std::uint32_t, 4> params{}; ///< the parameter block, copied when sent
    RequestStatus status = RequestStatus::Processing;
    bool started = false;
    RequestBlock block;

    bool finished() const { return status == RequestStatus::Completed || status == RequestStatus::Failed; }
};

/// Requests run one at a time in the order sent; a finished one stays until
/// a check has reported it once.
class GdromRequests {
public:
    static constexpr std::size_t kCapacity = 16;

    /// The new request's id (1 and up, 0 skipped when the count wraps), or 0
    /// when the queue is full.
    std::int32_t add(std::uint32_t command, const std::array<std::uint32_t, 4>& params);
    GdromRequest* find(std::int32_t id);
    /// The request under way, or else the next to start; null when every
    /// request has finished.
    GdromRequest* current();
    void remove(std::int32_t id);
    void clear() { requests_.clear(); }

private:
    std::deque<GdromRequest> requests_;
    std::int32_t lastId_ = 0;
};

} // namespace dm::dreamcast
