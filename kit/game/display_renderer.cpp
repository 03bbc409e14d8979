// The renderer's frames: upload, conversion by the device, and read-back.
#include "game/display_renderer.hpp"

#include <cstring>
#include <stdexcept>

namespace dm::game {

// The order is fixed by Vulkan: a physical device comes from an instance, the logical device from
// that, and the frame's buffers and images from the logical device. If a step throws, the
// destructor body does not run, but members already built are still destroyed.
VulkanRenderer::VulkanRenderer(Window* window) : window_(window) {
    createInstance();
    pickDevice();
    createDevice();
    createFrameResources();
}

VulkanRenderer::~VulkanRenderer() {
    // Nothing may be destroyed while the device still uses it.
    if (device_.get() != VK_NULL_HANDLE) vkDeviceWaitIdle(device_.get());
}

void VulkanRenderer::present(const std::uint16_t* pixels, int width, int height) {
    // Checked before anything changes, so a refused frame leaves the last picture and its size in
    // place for readBack.
    if (pixels == nullptr || width < 1 || height < 1 || width > kMaxFrameWidth || height > kMaxFrameHeight) {
        throw std::runtime_error("a frame of " + std::to_string(width) + "x" + std::to_string(height) +
                                 " pixels is outside 1x1 to 640x480");
    }
    waitForFrame();  // the upload buffer and the images are free again
    // Rows are packed at two bytes a pixel, so a 640x480 frame takes 614400 bytes. The device must
    // be done with the previous upload, or this would overwrite pixels it is still reading.
    std::memcpy(upload_.mapped, pixels, std::size_t(width) * std::size_t(height) * sizeof(std::uint16_t));
    frameWidth_ = width;
    frameHeight_ = height;
    std::uint32_t index = 0;
    // When acquire returns false the frame is still converted and submitted; it just does not
    // reach the window, and readBack works as usual.
    bool toWindow = window_ != nullptr && acquire(index);
    begin();
    recordFrame(commands_);
    shown_ = frame_.image.get();
    shownWidth_ = width;
    shownHeight_ = height;
    finish(toWindow, index);
}

// Follows the same steps as present, with the scene renderer doing the recording in place of the
// upload and conversion. The scene renderer is made on first use, and its callback holds `this`,
// which stays valid because this class cannot be copied and owns it.
void VulkanRenderer::presentScene(const dreamcast::Scene& scene, int scale, bool show) {
    waitForFrame(); // the scene's buffers and images are free again
    if (!scene_) {
        scene_ = std::make_unique<SceneRenderer>(
            physical_, device_.get(), [this](std::uint32_t allowed, VkMemoryPropertyFlags flags) { return memoryType(allowed, flags); });
    }
    std::uint32_t index = 0;
    // The order of the tests matters: with show false no swapchain image is acquired, so none is
    // left waiting to be presented.
    bool toWindow = show && window_ != nullptr && acquire(index);
    begin();
    scene_->record(commands_, scene, scale);
    // Read after record, which sets the picture's size for this scene; a handle or size taken
    // earlier could belong to the previous one.
    shown_ = scene_->picture();
    shownWidth_ = scene_->width();
    shownHeight_ = scene_->height();
    finish(toWindow, index);
}

// There is one command buffer for everything, and Vulkan forbids resetting it while it is pending,
// so callers must have gone through waitForFrame first.
void VulkanRenderer::begin() {
    VkCommandBufferBeginInfo info{};
    info.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    info.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkCheck(vkResetCommandBuffer(commands_, 0), "resetting the command buffer");
    vkCheck(vkBeginCommandBuffer(commands_, &info), "recording a frame");
}

// The copy to the window goes into the same command buffer, after the commands that make the
// picture. The index means something only when toWindow is true.
void VulkanRenderer::finish(bool toWindow, std::uint32_t index) {
    if (toWindow) recordToWindow(commands_, index);
    vkCheck(vkEndCommandBuffer(commands_), "recording a frame");
    submit(toWindow, index);
    if (toWindow) queuePresent(index);
}

void VulkanRenderer::recordFrame(VkCommandBuffer commands) {
    VkImage source = source_.image.get();
    VkImage frame = frame_.image.get();
    // Starting from UNDEFINED lets the device drop the old contents, which is fine because the
    // part used by this frame is written in full next.
    changeLayout(commands, source, {.from = VK_IMAGE_LAYOUT_UNDEFINED, .to = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                                    .toAccess = VK_ACCESS_TRANSFER_WRITE_BIT});
    VkBufferImageCopy upload{};  // rows packed: bufferRowLength 0
    upload.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    // Only the top-left corner of the frame's size is copied; the rest of the larger image is not
    // read by the blit below.
    upload.imageExtent = {static_cast<std::uint32_t>(frameWidth_), static_cast<std::uint32_t>(frameHeight_), 1};
    vkCmdCopyBufferToImage(commands, upload_.buffer.get(), source, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &upload);
    changeLayout(commands, source, {.from = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                                    .to = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                                    .fromAccess = VK_ACCESS_TRANSFER_WRITE_BIT,
                                    .toAccess = VK_ACCESS_TRANSFER_READ_BIT});
    changeLayout(commands, frame, {.from = VK_IMAGE_LAYOUT_UNDEFINED, .to = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                                   .toAccess = VK_ACCESS_TRANSFER_WRITE_BIT});
    // A blit of the same size converts RGB565 into RGBA8, channel by channel.
    VkImageBlit convert{};
    convert.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    convert.srcOffsets[1] = {frameWidth_, frameHeight_, 1};
    convert.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    convert.dstOffsets[1] = {frameWidth_, frameHeight_, 1};
    vkCmdBlitImage(commands, source, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, frame, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                   1, &convert, VK_FILTER_NEAREST);
    // The frame is left as a transfer source, the layout readBack names when it copies from
    // shown_.
    changeLayout(commands, frame, {.from = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                                   .to = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                                   .fromAccess = VK_ACCESS_TRANSFER_WRITE_BIT,
                                   .toAccess = VK_ACCESS_TRANSFER_READ_BIT});
}

// With toWindow, transfer work waits until the swapchain image is acquired, and the image's own
// semaphore is signalled at the end for presentation. Without it both semaphore counts stay 0, so
// the null handle is not looked at. Either way the fence signals on completion, which is what
// waitForFrame waits for.
void VulkanRenderer::submit(bool toWindow, std::uint32_t index) {
    VkSemaphore acquired = acquired_.get();
    VkSemaphore rendered = toWindow ? swapchain_.rendered[index].get() : VkSemaphore{};
    VkPipelineStageFlags waitStage = VK_PIPELINE_STAGE_TRANSFER_BIT;
    VkSubmitInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    if (toWindow) {
        info.waitSemaphoreCount = 1;
        info.pWaitSemaphores = &acquired;
        info.pWaitDstStageMask = &waitStage;
        info.signalSemaphoreCount = 1;
        info.pSignalSemaphores = &rendered;
    }
    info.commandBufferCount = 1;
    info.pCommandBuffers = &commands_;
    VkFence fence = frameDone_.get();
    // Reset only now: a fence reset before a failed submit would never signal again.
    vkCheck(vkResetFences(device_.get(), 1, &fence), "resetting a fence");
    vkCheck(vkQueueSubmit(queue_, 1, &info, fence), "submitting a frame");
}

// This also runs before the very first submit, so the fence has to start out signalled or the
// first frame would wait for ever.
void VulkanRenderer::waitForFrame() {
    VkFence fence = frameDone_.get();
    vkCheck(vkWaitForFences(device_.get(), 1, &fence, VK_TRUE, UINT64_MAX), "waiting for a frame");
}

// Copies the shown image into a host buffer with a submit of its own, waits for it, then repacks
// the pixels. It reuses the frame's command buffer and fence, hence the wait before recording as
// well as the one after submitting.
std::vector<std::uint32_t> VulkanRenderer::readBack() {
    if (shownWidth_ == 0) return {};  // nothing presented yet
    waitForFrame();
    // Four bytes a pixel: 640x480 needs 1228800 bytes. The buffer only grows, so a smaller picture
    // later uses the front of it.
    const VkDeviceSize bytes = VkDeviceSize(shownWidth_) * VkDeviceSize(shownHeight_) * 4;
    if (bytes > downloadSize_) {
        download_ = makeHostBuffer(bytes, VK_BUFFER_USAGE_TRANSFER_DST_BIT);
        downloadSize_ = bytes;
    }
    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkCheck(vkResetCommandBuffer(commands_, 0), "resetting the command buffer");
    vkCheck(vkBeginCommandBuffer(commands_, &begin), "recording a read-back");
    VkBufferImageCopy copy{};
    copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    copy.imageExtent = {static_cast<std::uint32_t>(shownWidth_), static_cast<std::uint32_t>(shownHeight_), 1};
    vkCmdCopyImageToBuffer(commands_, shown_, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                           download_.buffer.get(), 1, &copy);
    // The fence tells that the copy has finished, but not that its writes are visible to the
    // processor; this barrier adds that.
    VkBufferMemoryBarrier toHost{};
    toHost.sType = VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER;
    toHost.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    toHost.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
    toHost.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    toHost.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    toHost.buffer = download_.buffer.get();
    toHost.size = VK_WHOLE_SIZE;
    vkCmdPipelineBarrier(commands_, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 0, nullptr, 1,
                         &toHost, 0, nullptr);
    vkCheck(vkEndCommandBuffer(commands_), "recording a read-back");
    submit(false, 0);
    waitForFrame();

    const auto* rgba = static_cast<const std::uint8_t*>(download_.mapped);
    std::vector<std::uint32_t> pixels(std::size_t(shownWidth_) * std::size_t(shownHeight_));
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const std::uint8_t* p = rgba + 4 * i;
        // Bytes arrive as R, G, B, A and leave as 0x00RRGGBB: 10 20 30 FF in hex becomes
        // 0x00102030. Alpha is dropped.
        pixels[i] = (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
    }
    return pixels;
}

} // namespace dm::game
