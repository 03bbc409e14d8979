/*
 * Turns Vulkan result codes into exceptions, records image layout changes and makes mapped
 * buffers. Failures from the buffer's creation, allocation, binding and mapping go through
 * vkCheck, which uses vkResultName for its message. Handles pass into VkOwned as soon as they
 * exist, so a throw part way through releases what was already made. changeLayout only records
 * into the command buffer it is given; nothing takes effect until that is submitted.
 */
#include "game/display_vulkan.hpp"

#include <stdexcept>
#include <string>

namespace dm::game {

// Returns string literals, so the pointer is never null and needs no freeing; codes not listed
// share the default text.
const char* vkResultName(VkResult result) {
    switch (result) {
    case VK_SUCCESS: return "VK_SUCCESS";
    case VK_NOT_READY: return "VK_NOT_READY";
    case VK_TIMEOUT: return "VK_TIMEOUT";
    case VK_SUBOPTIMAL_KHR: return "VK_SUBOPTIMAL_KHR";
    case VK_ERROR_OUT_OF_HOST_MEMORY: return "VK_ERROR_OUT_OF_HOST_MEMORY";
    case VK_ERROR_OUT_OF_DEVICE_MEMORY: return "VK_ERROR_OUT_OF_DEVICE_MEMORY";
    case VK_ERROR_INITIALIZATION_FAILED: return "VK_ERROR_INITIALIZATION_FAILED";
    case VK_ERROR_DEVICE_LOST: return "VK_ERROR_DEVICE_LOST";
    case VK_ERROR_MEMORY_MAP_FAILED: return "VK_ERROR_MEMORY_MAP_FAILED";
    case VK_ERROR_LAYER_NOT_PRESENT: return "VK_ERROR_LAYER_NOT_PRESENT";
    case VK_ERROR_EXTENSION_NOT_PRESENT: return "VK_ERROR_EXTENSION_NOT_PRESENT";
    case VK_ERROR_FEATURE_NOT_PRESENT: return "VK_ERROR_FEATURE_NOT_PRESENT";
    case VK_ERROR_INCOMPATIBLE_DRIVER: return "VK_ERROR_INCOMPATIBLE_DRIVER";
    case VK_ERROR_TOO_MANY_OBJECTS: return "VK_ERROR_TOO_MANY_OBJECTS";
    case VK_ERROR_FORMAT_NOT_SUPPORTED: return "VK_ERROR_FORMAT_NOT_SUPPORTED";
    case VK_ERROR_SURFACE_LOST_KHR: return "VK_ERROR_SURFACE_LOST_KHR";
    case VK_ERROR_NATIVE_WINDOW_IN_USE_KHR: return "VK_ERROR_NATIVE_WINDOW_IN_USE_KHR";
    case VK_ERROR_OUT_OF_DATE_KHR: return "VK_ERROR_OUT_OF_DATE_KHR";
    default: return "unknown Vulkan error";
    }
}

// Codes that are not errors, such as VK_SUBOPTIMAL_KHR, throw as well, so callers that accept them
// must test for them first.
void vkCheck(VkResult result, const char* what) {
    if (result != VK_SUCCESS) {
        throw std::runtime_error(std::string("Vulkan: ") + what + " failed (" + vkResultName(result) + ")");
    }
}

void changeLayout(VkCommandBuffer commands, VkImage image, const LayoutChange& change) {
    VkImageMemoryBarrier barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    barrier.srcAccessMask = change.fromAccess;
    barrier.dstAccessMask = change.toAccess;
    barrier.oldLayout = change.from;
    barrier.newLayout = change.to;
    // Ownership stays with the same queue family; only layout and access change.
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = image;
    barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    vkCmdPipelineBarrier(commands, change.fromStage, change.toStage, 0, 0, nullptr, 0, nullptr, 1, &barrier);
}

HostBuffer makeHostBuffer(VkDevice device, const MemoryTypeFinder& memoryType, VkDeviceSize size,
                          VkBufferUsageFlags usage, const std::string& what) {
    VkBufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    info.size = size;
    info.usage = usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    HostBuffer result;
    VkBuffer buffer = VK_NULL_HANDLE;
    // The temporary string lives until the whole call ends, so its c_str() is still valid inside
    // vkCheck.
    vkCheck(vkCreateBuffer(device, &info, nullptr, &buffer), ("creating a " + what).c_str());
    result.buffer = VkOwned<VkBuffer>(buffer, [device](VkBuffer b) { vkDestroyBuffer(device, b, nullptr); });
    VkMemoryRequirements needs{};
    vkGetBufferMemoryRequirements(device, buffer, &needs);
    VkMemoryAllocateInfo allocation{};
    allocation.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
    // The driver may need more than the size asked for, because of alignment or padding.
    allocation.allocationSize = needs.size;
    // Coherent memory lets the CPU's writes reach the device without explicit flushes.
    allocation.memoryTypeIndex =
        memoryType(needs.memoryTypeBits, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    VkDeviceMemory memory = VK_NULL_HANDLE;
    vkCheck(vkAllocateMemory(device, &allocation, nullptr, &memory), ("allocating " + what + " memory").c_str());
    result.memory = VkOwned<VkDeviceMemory>(memory, [device](VkDeviceMemory m) { vkFreeMemory(device, m, nullptr); });
    vkCheck(vkBindBufferMemory(device, buffer, memory, 0), ("binding " + what + " memory").c_str());
    // Stays mapped, with no unmap call: freeing the memory ends the mapping, so mapped must not be
    // used after that.
    vkCheck(vkMapMemory(device, memory, 0, VK_WHOLE_SIZE, 0, &result.mapped), ("mapping " + what + " memory").c_str());
    return result;
}

} // namespace dm::game
