// The renderer's window side: the swapchain, and frames scaled into it.
#include "game/display_renderer.hpp"

#include <algorithm>
#include <stdexcept>

namespace dm::game {
namespace {

/// A format the device can blit into, plain UNORM first so that colours
/// arrive as the game wrote them (an sRGB target would brighten them).
VkSurfaceFormatKHR chooseFormat(VkPhysicalDevice device, VkSurfaceKHR surface) {
    // The first call only asks for the count, the second fills the list.
    std::uint32_t count = 0;
    vkCheck(vkGetPhysicalDeviceSurfaceFormatsKHR(device, surface, &count, nullptr), "listing window formats");
    std::vector<VkSurfaceFormatKHR> formats(count);
    vkCheck(vkGetPhysicalDeviceSurfaceFormatsKHR(device, surface, &count, formats.data()), "listing window formats");
    auto blittable = [&](const VkSurfaceFormatKHR& f) {
        VkFormatProperties properties{};
        vkGetPhysicalDeviceFormatProperties(device, f.format, &properties);
        return (properties.optimalTilingFeatures & VK_FORMAT_FEATURE_BLIT_DST_BIT) != 0;
    };
    // The wanted format is the outer loop, so our order of preference wins over the order in which
    // the surface lists its formats.
    for (VkFormat wanted : {VK_FORMAT_B8G8R8A8_UNORM, VK_FORMAT_R8G8B8A8_UNORM}) {
        for (const VkSurfaceFormatKHR& f : formats) {
            if (f.format == wanted && blittable(f)) return f;
        }
    }
    // Neither plain format will do, so take the first one that can be a blit target, whatever its
    // encoding.
    for (const VkSurfaceFormatKHR& f : formats) {
        if (blittable(f)) return f;
    }
    throw std::runtime_error("Vulkan: the window has no format the device can copy frames into");
}

/// Presenting must not wait for the screen's refresh: the game paces itself.
VkPresentModeKHR choosePresentMode(VkPhysicalDevice device, VkSurfaceKHR surface) {
    std::uint32_t count = 0;
    vkCheck(vkGetPhysicalDeviceSurfacePresentModesKHR(device, surface, &count, nullptr), "listing present modes");
    std::vector<VkPresentModeKHR> modes(count);
    vkCheck(vkGetPhysicalDeviceSurfacePresentModesKHR(device, surface, &count, modes.data()), "listing present modes");
    // Mailbox comes first because it replaces a waiting frame without tearing; immediate does not
    // wait either, but may tear.
    for (VkPresentModeKHR wanted : {VK_PRESENT_MODE_MAILBOX_KHR, VK_PRESENT_MODE_IMMEDIATE_KHR}) {
        if (std::find(modes.begin(), modes.end(), wanted) != modes.end()) return wanted;
    }
    return VK_PRESENT_MODE_FIFO_KHR;  // always there
}

// Picks the first supported bit in the order listed, opaque first so that the frame's alpha does
// not let the desktop show through.
VkCompositeAlphaFlagBitsKHR chooseAlpha(VkCompositeAlphaFlagsKHR supported) {
    for (auto bit : {VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR, VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR,
                     VK_COMPOSITE_ALPHA_PRE_MULTIPLIED_BIT_KHR, VK_COMPOSITE_ALPHA_POST_MULTIPLIED_BIT_KHR}) {
        if ((supported & bit) != 0) return bit;
    }
    return VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
}

/// The largest 4:3 rectangle centred in the target: the picture between black bars.
VkOffset3D pictureCorner(VkExtent2D target, VkExtent2D& size) {
    // Compares the aspect ratios by cross-multiplying, in 64 bits so the products cannot overflow.
    // For 1920x1080, 5760 >= 4320, so the height decides: 1440x1080 with its corner at (240, 0).
    if (std::uint64_t(target.width) * 3 >= std::uint64_t(target.height) * 4) {
        size = {target.height * 4 / 3, target.height};
    } else {
        // Narrower than 4:3, so the width decides: 600x800 gives 600x450 with its corner at (0,
        // 175).
        size = {target.width, target.width * 3 / 4};
    }
    return {static_cast<std::int32_t>((target.width - size.width) / 2),
            static_cast<std::int32_t>((target.height - size.height) / 2), 0};
}

} // namespace

// The new swapchain is gathered in a local value and replaces swapchain_ only at the end. That
// replacement destroys the old handle and semaphores, so the device must have finished with them;
// acquire waits for it before calling.
void VulkanRenderer::createSwapchain() {
    VkSurfaceKHR surface = surface_.get();
    VkSurfaceCapabilitiesKHR caps{};
    vkCheck(vkGetPhysicalDeviceSurfaceCapabilitiesKHR(physical_, surface, &caps), "reading the window surface");
    VkExtent2D client = window_->clientSize();
    VkExtent2D extent = caps.currentExtent;
    if (extent.width == UINT32_MAX) {  // the surface takes the swapchain's size
        // Clamped because creation is only valid within the surface's limits: a client width of
        // 5000 with a maximum of 4096 becomes 4096.
        extent.width = std::clamp(client.width, caps.minImageExtent.width, caps.maxImageExtent.width);
        extent.height = std::clamp(client.height, caps.minImageExtent.height, caps.maxImageExtent.height);
    }
    swapchain_.windowSize = client;
    if (extent.width == 0 || extent.height == 0) return;  // minimised; stays stale
    // Frames reach the window only by clears and blits, so this is the one usage the images need.
    if ((caps.supportedUsageFlags & VK_IMAGE_USAGE_TRANSFER_DST_BIT) == 0) {
        throw std::runtime_error("Vulkan: the window's images cannot take copied frames");
    }
    VkSurfaceFormatKHR format = chooseFormat(physical_, surface);
    VkSwapchainCreateInfoKHR info{};
    info.sType = VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR;
    info.surface = surface;
    // One image above the minimum makes it less likely that acquiring has to wait for the window
    // system to give one back.
    info.minImageCount = caps.minImageCount + 1;
    // A maximum of 0 means no limit. With a minimum of 2, a maximum of 0 gives 3 images and a
    // maximum of 2 gives 2.
    if (caps.maxImageCount != 0) info.minImageCount = std::min(info.minImageCount, caps.maxImageCount);
    info.imageFormat = format.format;
    info.imageColorSpace = format.colorSpace;
    info.imageExtent = extent;
    info.imageArrayLayers = 1;
    info.imageUsage = VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.preTransform = caps.currentTransform;
    info.compositeAlpha = chooseAlpha(caps.supportedCompositeAlpha);
    info.presentMode = choosePresentMode(physical_, surface);
    info.clipped = VK_TRUE;
    // Null the first time. Passing the old swapchain retires it but does not destroy it; its owner
    // still does that.
    info.oldSwapchain = swapchain_.handle.get();

    VkDevice device = device_.get();
    VkSwapchainKHR handle = VK_NULL_HANDLE;
    vkCheck(vkCreateSwapchainKHR(device, &info, nullptr, &handle), "creating the window's swapchain");
    Swapchain next;
    // Owned straight away, so a throw from the calls below does not leak it.
    next.handle = VkOwned<VkSwapchainKHR>(handle, [device](VkSwapchainKHR s) { vkDestroySwapchainKHR(device, s, nullptr); });
    std::uint32_t count = 0;
    vkCheck(vkGetSwapchainImagesKHR(device, handle, &count, nullptr), "listing the swapchain's images");
    next.images.resize(count);
    vkCheck(vkGetSwapchainImagesKHR(device, handle, &count, next.images.data()), "listing the swapchain's images");
    VkSemaphoreCreateInfo semaphoreInfo{};
    semaphoreInfo.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
    // One semaphore per image, not per frame: a present may still be waiting on its semaphore when
    // the next frame starts, and getting the same image back shows that its earlier present is
    // past that.
    for (std::uint32_t i = 0; i < count; ++i) {
        VkSemaphore semaphore = VK_NULL_HANDLE;
        vkCheck(vkCreateSemaphore(device, &semaphoreInfo, nullptr, &semaphore), "creating a semaphore");
        next.rendered.emplace_back(semaphore, [device](VkSemaphore s) { vkDestroySemaphore(device, s, nullptr); });
    }
    next.extent = extent;
    next.windowSize = client;
    next.stale = false;
    swapchain_ = std::move(next);
}

// Returns false when this frame cannot be shown; index is then not to be used. On true, the image
// belongs to the caller until queuePresent hands it back.
bool VulkanRenderer::acquire(std::uint32_t& index) {
    VkExtent2D client = window_->clientSize();
    if (client.width == 0 || client.height == 0) return false;  // minimised: nothing to show
    if (swapchain_.stale || client.width != swapchain_.windowSize.width ||
        client.height != swapchain_.windowSize.height) {
        // Remaking the swapchain destroys images and semaphores that earlier frames may still be
        // using.
        vkCheck(vkDeviceWaitIdle(device_.get()), "waiting for the device");
        createSwapchain();
        if (swapchain_.stale) return false;
    }
    // Waits without a time limit. acquired_ is signalled when the image may be written, so the
    // work that draws into it has to wait on it.
    VkResult result = vkAcquireNextImageKHR(device_.get(), swapchain_.handle.get(), UINT64_MAX, acquired_.get(),
                                            VK_NULL_HANDLE, &index);
    // No image was taken and acquired_ will not be signalled, so nothing may wait on it for this
    // frame.
    if (result == VK_ERROR_OUT_OF_DATE_KHR) {
        swapchain_.stale = true;
        return false;
    }
    // Has to be handled before vkCheck, which would throw on this code although the acquire
    // succeeded.
    if (result == VK_SUBOPTIMAL_KHR) {
        swapchain_.stale = true;  // the image is ours all the same: show it, then remake
        return true;
    }
    vkCheck(result, "taking a window image");
    return true;
}

// Records the copy of shown_ into the image that acquire returned. shown_ must already be in the
// transfer source layout.
void VulkanRenderer::recordToWindow(VkCommandBuffer commands, std::uint32_t index) {
    VkImage target = swapchain_.images[index];
    // The old contents are dropped, since the picture and any bars cover the whole image. The
    // source stage stays at transfer, so the submit's wait for the acquired image has to cover
    // that stage.
    changeLayout(commands, target, {.from = VK_IMAGE_LAYOUT_UNDEFINED, .to = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                                    .toAccess = VK_ACCESS_TRANSFER_WRITE_BIT});
    VkExtent2D size{};
    VkOffset3D corner = pictureCorner(swapchain_.extent, size);
    if (size.width != swapchain_.extent.width || size.height != swapchain_.extent.height) {
        // Black bars: the picture does not cover the whole window.
        VkClearColorValue black{};
        VkImageSubresourceRange whole{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        // This command clears whole images only, so it comes before the blit and the picture is
        // drawn over it.
        vkCmdClearColorImage(commands, target, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &black, 1, &whole);
        // The layout stays the same; the barrier is there to keep the blit's writes after the
        // clear's.
        changeLayout(commands, target, {.from = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                                        .to = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                                        .fromAccess = VK_ACCESS_TRANSFER_WRITE_BIT,
                                        .toAccess = VK_ACCESS_TRANSFER_WRITE_BIT});
    }
    VkImageBlit blit{};
    blit.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    blit.srcOffsets[1] = {shownWidth_, shownHeight_, 1};
    blit.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    blit.dstOffsets[0] = corner;
    // The second offset is the far corner, exclusive: for a 1920x1080 window the picture spans
    // (240, 0) to (1680, 1080).
    blit.dstOffsets[1] = {corner.x + static_cast<std::int32_t>(size.width),
                          corner.y + static_cast<std::int32_t>(size.height), 1};
    // Whole multiples keep pixels sharp; other sizes are smoothed rather than uneven.
    bool wholeMultiple = size.width % static_cast<std::uint32_t>(shownWidth_) == 0 &&
                         size.height % static_cast<std::uint32_t>(shownHeight_) == 0;
    // With a 640x480 source, 1280x960 divides evenly and takes the nearest filter, while 1440x1080
    // leaves a remainder of 160 and is smoothed.
    vkCmdBlitImage(commands, shown_, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, target,
                   VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &blit,
                   wholeMultiple ? VK_FILTER_NEAREST : VK_FILTER_LINEAR);
    // Presenting requires this layout. No later access is named because the semaphore the present
    // waits on makes the writes visible.
    changeLayout(commands, target, {.from = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                                    .to = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR,
                                    .fromAccess = VK_ACCESS_TRANSFER_WRITE_BIT,
                                    .toStage = VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT});
}

// The submit that drew image index must signal rendered[index], or this present waits for
// something that never comes.
void VulkanRenderer::queuePresent(std::uint32_t index) {
    VkSemaphore rendered = swapchain_.rendered[index].get();
    VkSwapchainKHR handle = swapchain_.handle.get();
    VkPresentInfoKHR info{};
    info.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR;
    info.waitSemaphoreCount = 1;
    info.pWaitSemaphores = &rendered;
    info.swapchainCount = 1;
    info.pSwapchains = &handle;
    info.pImageIndices = &index;
    VkResult result = vkQueuePresentKHR(queue_, &info);
    // Not an error: the next acquire sees the stale mark and remakes the swapchain.
    if (result == VK_ERROR_OUT_OF_DATE_KHR || result == VK_SUBOPTIMAL_KHR) {
        swapchain_.stale = true;
        return;
    }
    vkCheck(result, "showing the frame");
}

} // namespace dm::game
