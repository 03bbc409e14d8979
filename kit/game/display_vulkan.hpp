#pragma once
// Shared Vulkan helpers of the display. Every Vulkan function is reached
// through volk's pointers, filled at run time from the loader library.
#include <volk.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace dm::game {

/// The name of a Vulkan result code for error lines ("VK_ERROR_DEVICE_LOST").
const char* vkResultName(VkResult result);

/// Throws std::runtime_error "Vulkan: <what> failed (<result name>)" unless
/// result is VK_SUCCESS.
void vkCheck(VkResult result, const char* what);

/// Owns one Vulkan handle; destroys it with the function given, which captures
/// the parent (instance or device) the handle belongs to. Move-only.
template <typename Handle>
class VkOwned {
public:
    VkOwned() = default;
    VkOwned(Handle handle, std::function<void(Handle)> destroy)
        : handle_(handle), destroy_(std::move(destroy)) {}
    VkOwned(VkOwned&& other) noexcept
        : handle_(std::exchange(other.handle_, Handle{})), destroy_(std::move(other.destroy_)) {}
    VkOwned& operator=(VkOwned&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, Handle{});
            destroy_ = std::move(other.destroy_);
        }
        return *this;
    }
    VkOwned(const VkOwned&) = delete;
    VkOwned& operator=(const VkOwned&) = delete;
    ~VkOwned() { reset(); }

    Handle get() const { return handle_; }
    void reset() {
        if (handle_ != Handle{} && destroy_) destroy_(handle_);
        handle_ = Handle{};
    }

private:
    Handle handle_{};
    std::function<void(Handle)> destroy_;
};

} // namespace dm::game

namespace dm::game {

/// One image layout transition with the memory dependency around it; fields
/// left out mean "transfer stage, no access".
struct LayoutChange {
    VkImageLayout from = VK_IMAGE_LAYOUT_UNDEFINED;
    VkImageLayout to = VK_IMAGE_LAYOUT_UNDEFINED;
    VkAccessFlags fromAccess = 0;
    VkAccessFlags toAccess = 0;
    VkPipelineStageFlags fromStage = VK_PIPELINE_STAGE_TRANSFER_BIT;
    VkPipelineStageFlags toStage = VK_PIPELINE_STAGE_TRANSFER_BIT;
};

/// Records the change for the whole colour image (one level, one layer).
void changeLayout(VkCommandBuffer commands, VkImage image, const LayoutChange& change);

/// A buffer in host-visible, coherent memory, mapped for its whole life
/// (its members go in reverse order: the buffer before its memory).
struct HostBuffer {
    VkOwned<VkDeviceMemory> memory;
    VkOwned<VkBuffer> buffer;
    void* mapped = nullptr;
};

/// The memory type index of `allowed` types that has all of `flags`.
using MemoryTypeFinder = std::function<std::uint32_t(std::uint32_t allowed, VkMemoryPropertyFlags flags)>;

/// Makes and maps such a buffer; a failure names `what` ("buffer": "creating
/// a buffer", "allocating buffer memory", ...).
HostBuffer makeHostBuffer(VkDevice device, const MemoryTypeFinder& memoryType, VkDeviceSize size,
                          VkBufferUsageFlags usage, const std::string& what);

} // namespace dm::game
