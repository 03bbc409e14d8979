#pragma once
#include "game/display_scene.hpp"
#include "game/display_vulkan.hpp"
#include "game/display_window.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dm::game {

/// An image of kMaxFrameWidth x kMaxFrameHeight in device memory; frames use
/// its top-left corner, so a change of frame size needs no new image.
struct DeviceImage {
    VkOwned<VkDeviceMemory> memory;
    VkOwned<VkImage> image;
};

/// The window's swapchain, with one "rendered" semaphore per image (an image's
/// semaphore is free again once that image is acquired anew).
struct Swapchain {
    VkOwned<VkSwapchainKHR> handle;
    std::vector<VkImage> images;
    std::vector<VkOwned<VkSemaphore>> rendered;
    VkExtent2D extent{};
    VkExtent2D windowSize{};  ///< the client size it was made for
    bool stale = true;   ///< to be made (again) before the next frame
};

/// The Vulkan side of the display: instance, device, and the path of a frame.
/// A frame is copied into a host buffer, uploaded into an RGB565 image,
/// converted by the device into an RGBA8 image of the frame's size (what
/// readBack returns) and, with a window, scaled from there into the swapchain
/// image inside black bars that keep it 4:3. A console scene is drawn instead
/// by the scene renderer (display_scene.hpp) into its own image, which is
/// then shown and read back the same way. One frame is in flight at a time.
class VulkanRenderer {
public:
    /// volk must already hold the loader's entry points. window may be null
    /// (off-screen); it must outlive the renderer.
    explicit VulkanRenderer(Window* window);
    ~VulkanRenderer();
    VulkanRenderer(const VulkanRenderer&) = delete;
    VulkanRenderer& operator=(const VulkanRenderer&) = delete;

    void present(const std::uint16_t* pixels, int width, int height);
    /// Draws the scene; into the window too when `show` and there is one.
    void presentScene(const dreamcast::Scene& scene, int scale, bool show);
    /// The picture last shown, at the size it was made (a frame's, or a
    /// scene's times its scale).
    std::vector<std::uint32_t> readBack();
    int shownWidth() const { return shownWidth_; }
    int shownHeight() const { return shownHeight_; }
    const std::string& deviceName() const { return deviceName_; }

private:
    // display_device.cpp: instance, device and memory.
    void createInstance();
    void pickDevice();
    void createDevice();
    void createFrameResources();
    HostBuffer makeHostBuffer(VkDeviceSize size, VkBufferUsageFlags usage);
    DeviceImage makeImage(VkFormat format);
    std::uint32_t memoryType(std::uint32_t allowed, VkMemoryPropertyFlags flags) const;
    // display_swapchain.cpp: the window's side.
    void createSwapchain();
    bool acquire(std::uint32_t& index);
    void recordToWindow(VkCommandBuffer commands, std::uint32_t index);
    void queuePresent(std::uint32_t index);
    // display_renderer.cpp: frames.
    void recordFrame(VkCommandBuffer commands);
    void begin();
    void finish(bool toWindow, std::uint32_t index);
    void submit(bool toWindow, std::uint32_t index);
    void waitForFrame();

    Window* window_;
    VkOwned<VkInstance> instance_;
    VkOwned<VkSurfaceKHR> surface_;
    VkPhysicalDevice physical_ = VK_NULL_HANDLE;
    std::uint32_t queueFamily_ = 0;
    std::string deviceName_;
    VkOwned<VkDevice> device_;
    VkQueue queue_ = VK_NULL_HANDLE;
    VkOwned<VkCommandPool> commandPool_;
    VkCommandBuffer commands_ = VK_NULL_HANDLE;
    VkOwned<VkFence> frameDone_;
    VkOwned<VkSemaphore> acquired_;
    HostBuffer upload_;
    HostBuffer download_;
    DeviceImage source_;  ///< the frame as uploaded, RGB565
    DeviceImage frame_;   ///< the frame as the device made it, RGBA8
    Swapchain swapchain_;
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    std::unique_ptr<SceneRenderer> scene_; ///< made with the first scene
    VkImage shown_ = VK_NULL_HANDLE;        ///< frame_ or the scene's picture
    int shownWidth_ = 0;
    int shownHeight_ = 0;
    VkDeviceSize downloadSize_ = 0;
};

} // namespace dm::game
