/*
 * Turns Vulkan result codes into readable exceptions and records image layout transitions. Calls
 * that return a VkResult go through the check, which builds its message from the code's name. The
 * transition helper returns nothing and only adds a barrier to a command buffer, so its effect
 * comes when that buffer runs.
 */
#include "game/display_vulkan.hpp"

#include <stdexcept>
#include <string>

namespace dm::game {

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
    // Codes not listed share this text, so the name is for messages only and cannot identify a
    // result.
    default: return "unknown Vulkan error";
    }
}

void vkCheck(VkResult result, const char* what) {
    // Success codes other than VK_SUCCESS, such as VK_SUBOPTIMAL_KHR, throw too; callers that can
    // live with them must test for them first.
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
    // Both indices ignored means the image stays with its queue family.
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = image;
    // Mip level 0 and array layer 0 only, one of each.
    barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    // Work in fromStage before this point finishes before work in toStage after it begins.
    vkCmdPipelineBarrier(commands, change.fromStage, change.toStage, 0, 0, nullptr, 0, nullptr, 1, &barrier);
}

} // namespace dm::game
