// The renderer's instance, device and memory.
#include "game/display_renderer.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace dm::game {
namespace {

// The cast comes first so that the product, and the byte sizes derived from it, are computed in 64
// bits.
constexpr VkDeviceSize kMaxFramePixels = VkDeviceSize(kMaxFrameWidth) * kMaxFrameHeight;

bool hasInstanceExtension(const char* name) {
    std::uint32_t count = 0;
    // Vulkan lists are fetched in two calls: a null array asks for the count, and the second call
    // fills an array of that size.
    vkCheck(vkEnumerateInstanceExtensionProperties(nullptr, &count, nullptr), "listing instance extensions");
    std::vector<VkExtensionProperties> all(count);
    vkCheck(vkEnumerateInstanceExtensionProperties(nullptr, &count, all.data()), "listing instance extensions");
    return std::any_of(all.begin(), all.end(),
                       [&](const VkExtensionProperties& e) { return std::strcmp(e.extensionName, name) == 0; });
}

// Unlike the instance check, a failed query here just means no, so pickDevice can go on to the
// next device.
bool hasDeviceExtension(VkPhysicalDevice device, const char* name) {
    std::uint32_t count = 0;
    if (vkEnumerateDeviceExtensionProperties(device, nullptr, &count, nullptr) != VK_SUCCESS) return false;
    std::vector<VkExtensionProperties> all(count);
    if (vkEnumerateDeviceExtensionProperties(device, nullptr, &count, all.data()) != VK_SUCCESS) return false;
    return std::any_of(all.begin(), all.end(),
                       [&](const VkExtensionProperties& e) { return std::strcmp(e.extensionName, name) == 0; });
}

/// The frame path blits RGB565 into RGBA8 and RGBA8 onwards; both are
/// required of every device, but a device that lacks them must not be picked.
bool canConvertFrames(VkPhysicalDevice device) {
    VkFormatProperties source{}, frame{};
    vkGetPhysicalDeviceFormatProperties(device, VK_FORMAT_R5G6B5_UNORM_PACK16, &source);
    vkGetPhysicalDeviceFormatProperties(device, VK_FORMAT_R8G8B8A8_UNORM, &frame);
    // Linear filtering is needed on the RGBA8 side because a blit with a linear filter demands it
    // of its source format. RGB565 only has to serve as a blit source.
    const VkFormatFeatureFlags frameNeeds = VK_FORMAT_FEATURE_BLIT_SRC_BIT | VK_FORMAT_FEATURE_BLIT_DST_BIT |
                                            VK_FORMAT_FEATURE_SAMPLED_IMAGE_FILTER_LINEAR_BIT;
    // The mask is compared with the full set because all three features are needed; a test against
    // zero would accept any one of them.
    return (source.optimalTilingFeatures & VK_FORMAT_FEATURE_BLIT_SRC_BIT) != 0 &&
           (frame.optimalTilingFeatures & frameNeeds) == frameNeeds;
}

/// A queue family that can blit (graphics) and, with a surface, present to it.
bool findQueueFamily(VkPhysicalDevice device, VkSurfaceKHR surface, std::uint32_t& family) {
    std::uint32_t count = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(device, &count, nullptr);
    std::vector<VkQueueFamilyProperties> families(count);
    vkGetPhysicalDeviceQueueFamilyProperties(device, &count, families.data());
    // Takes the first family that fits and leaves `family` unset when none does, so callers must
    // look at the result first.
    for (std::uint32_t i = 0; i < count; ++i) {
        if ((families[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) == 0) continue;
        // Starts true so that without a surface the graphics bit alone decides. A failed query
        // counts as unable to present.
        VkBool32 presents = VK_TRUE;
        if (surface != VK_NULL_HANDLE && vkGetPhysicalDeviceSurfaceSupportKHR(device, i, surface, &presents) != VK_SUCCESS) {
            presents = VK_FALSE;
        }
        if (presents) {
            family = i;
            return true;
        }
    }
    return false;
}

/// Real graphics hardware first; the CPU driver (lavapipe) last.
int preference(VkPhysicalDeviceType type) {
    switch (type) {
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return 4;
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return 3;
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return 2;
    case VK_PHYSICAL_DEVICE_TYPE_CPU: return 1;
    default: return 0;
    }
}

} // namespace

// Must run first: pickDevice lists devices through instance_ and tests queue families against
// surface_.
void VulkanRenderer::createInstance() {
    std::vector<const char*> extensions;
    if (window_ != nullptr) {
        extensions = window_->surfaceExtensions();
        // Checked before the instance is created so that the message can name the missing
        // extension. Without a window the list stays empty and no extension is asked for.
        for (const char* name : extensions) {
            if (!hasInstanceExtension(name)) {
                throw std::runtime_error(std::string("Vulkan cannot show frames in a window here (no ") + name + ")");
            }
        }
    }
    VkApplicationInfo app{};
    app.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    app.pApplicationName = "Duskmere";
    app.apiVersion = VK_API_VERSION_1_0;
    VkInstanceCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    info.pApplicationInfo = &app;
    info.enabledExtensionCount = static_cast<std::uint32_t>(extensions.size());
    info.ppEnabledExtensionNames = extensions.data();
    VkInstance instance = VK_NULL_HANDLE;
    VkResult result = vkCreateInstance(&info, nullptr, &instance);
    // Handled apart from other failures so that a player without a Vulkan driver gets a plain
    // message.
    if (result == VK_ERROR_INCOMPATIBLE_DRIVER) {
        throw std::runtime_error("Vulkan: no driver is installed (VK_ERROR_INCOMPATIBLE_DRIVER)");
    }
    vkCheck(result, "creating the instance");
    // Loads the instance-level functions, among them the vkDestroyInstance the owner below calls.
    // Device-level functions wait for volkLoadDevice in createDevice.
    volkLoadInstanceOnly(instance);
    instance_ = VkOwned<VkInstance>(instance, [](VkInstance i) { vkDestroyInstance(i, nullptr); });
    if (window_ != nullptr) {
        // The deleter keeps its own copy of the instance handle, which must still be alive when it
        // runs: Vulkan requires surfaces to be destroyed before their instance.
        surface_ = VkOwned<VkSurfaceKHR>(window_->createSurface(instance),
                                         [instance](VkSurfaceKHR s) { vkDestroySurfaceKHR(instance, s, nullptr); });
    }
}

// Goes through every device and keeps the usable one with the highest preference, recording the
// handle, queue family and name together. The family index has meaning only for the device it was
// found on.
void VulkanRenderer::pickDevice() {
    std::uint32_t count = 0;
    vkCheck(vkEnumeratePhysicalDevices(instance_.get(), &count, nullptr), "listing devices");
    std::vector<VkPhysicalDevice> devices(count);
    vkCheck(vkEnumeratePhysicalDevices(instance_.get(), &count, devices.data()), "listing devices");
    if (devices.empty()) throw std::runtime_error("Vulkan: no device found");
    int best = -1;
    std::string names;
    for (VkPhysicalDevice device : devices) {
        VkPhysicalDeviceProperties properties{};
        vkGetPhysicalDeviceProperties(device, &properties);
        // Gathers every device's name, usable or not, for the error message below.
        names += (names.empty() ? "" : ", ") + std::string(properties.deviceName);
        std::uint32_t family = 0;
        // The tests stop at the first failure, so `family` may still be 0 for an unusable device;
        // it is read only when usable is true. The swapchain extension matters only with a window.
        bool usable = canConvertFrames(device) && findQueueFamily(device, surface_.get(), family) &&
                      (window_ == nullptr || hasDeviceExtension(device, VK_KHR_SWAPCHAIN_EXTENSION_NAME));
        // Strictly greater, so the first listed of two equal devices wins. An integrated GPU (3)
        // replaces a CPU driver (1), but a second integrated GPU does not replace the first.
        if (usable && preference(properties.deviceType) > best) {
            best = preference(properties.deviceType);
            physical_ = device;
            queueFamily_ = family;
            deviceName_ = properties.deviceName;
        }
    }
    // The lowest preference is 0, so -1 here means that no device was usable.
    if (best < 0) {
        throw std::runtime_error("Vulkan: no device can show the game's frames" +
                                 std::string(window_ != nullptr ? " in its window" : "") + " (" + names + ")");
    }
}

// Needs physical_ and queueFamily_ from pickDevice. Opens the device with a single queue, then
// makes the command pool and the one command buffer.
void VulkanRenderer::createDevice() {
    const float priority = 1.0f;
    VkDeviceQueueCreateInfo queue{};
    queue.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
    queue.queueFamilyIndex = queueFamily_;
    queue.queueCount = 1;
    queue.pQueuePriorities = &priority;
    const char* swapchain = VK_KHR_SWAPCHAIN_EXTENSION_NAME;
    VkDeviceCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
    info.queueCreateInfoCount = 1;
    info.pQueueCreateInfos = &queue;
    // With a count of 0 Vulkan ignores the name list, so the pointer can be set in both cases.
    info.enabledExtensionCount = window_ != nullptr ? 1 : 0;
    info.ppEnabledExtensionNames = &swapchain;
    VkDevice device = VK_NULL_HANDLE;
    vkCheck(vkCreateDevice(physical_, &info, nullptr, &device), "opening the device");
    // Points the device-level functions at this device's driver. It must come before the owner
    // below and vkGetDeviceQueue, which both use such functions.
    volkLoadDevice(device);
    device_ = VkOwned<VkDevice>(device, [](VkDevice d) { vkDestroyDevice(d, nullptr); });
    vkGetDeviceQueue(device, queueFamily_, 0, &queue_);

    VkCommandPoolCreateInfo poolInfo{};
    poolInfo.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
    // Lets the command buffer be reset and recorded again by itself, without resetting the whole
    // pool.
    poolInfo.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    poolInfo.queueFamilyIndex = queueFamily_;
    VkCommandPool pool = VK_NULL_HANDLE;
    vkCheck(vkCreateCommandPool(device, &poolInfo, nullptr, &pool), "creating a command pool");
    // Destroying the pool also frees commands_, which therefore has no owner of its own. The pool
    // in turn must go before the device.
    commandPool_ = VkOwned<VkCommandPool>(pool, [device](VkCommandPool p) { vkDestroyCommandPool(device, p, nullptr); });
    VkCommandBufferAllocateInfo bufferInfo{};
    bufferInfo.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    bufferInfo.commandPool = pool;
    bufferInfo.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    bufferInfo.commandBufferCount = 1;
    vkCheck(vkAllocateCommandBuffers(device, &bufferInfo, &commands_), "allocating a command buffer");
}

// Makes what each frame reuses, at the largest frame size, so that smaller frames need no new
// allocation. Requires the device from createDevice.
void VulkanRenderer::createFrameResources() {
    VkDevice device = device_.get();
    VkFenceCreateInfo fenceInfo{};
    fenceInfo.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
    // Created signaled, so a wait on it before the first submission returns at once.
    fenceInfo.flags = VK_FENCE_CREATE_SIGNALED_BIT;  // no frame in flight yet
    VkFence fence = VK_NULL_HANDLE;
    vkCheck(vkCreateFence(device, &fenceInfo, nullptr, &fence), "creating a fence");
    frameDone_ = VkOwned<VkFence>(fence, [device](VkFence f) { vkDestroyFence(device, f, nullptr); });
    VkSemaphoreCreateInfo semaphoreInfo{};
    semaphoreInfo.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
    VkSemaphore semaphore = VK_NULL_HANDLE;
    vkCheck(vkCreateSemaphore(device, &semaphoreInfo, nullptr, &semaphore), "creating a semaphore");
    acquired_ = VkOwned<VkSemaphore>(semaphore, [device](VkSemaphore s) { vkDestroySemaphore(device, s, nullptr); });

    // Two bytes per RGB565 pixel going up, four per RGBA8 pixel coming back.
    upload_ = makeHostBuffer(kMaxFramePixels * 2, VK_BUFFER_USAGE_TRANSFER_SRC_BIT);
    download_ = makeHostBuffer(kMaxFramePixels * 4, VK_BUFFER_USAGE_TRANSFER_DST_BIT);
    downloadSize_ = kMaxFramePixels * 4;
    source_ = makeImage(VK_FORMAT_R5G6B5_UNORM_PACK16);
    frame_ = makeImage(VK_FORMAT_R8G8B8A8_UNORM);
}

// Bit i of `allowed` stands for memory type i, as in Vulkan's memoryTypeBits. The first type that
// is allowed and has every requested flag wins: with allowed 0b0110, type 0 is skipped even if its
// flags fit.
std::uint32_t VulkanRenderer::memoryType(std::uint32_t allowed, VkMemoryPropertyFlags flags) const {
    VkPhysicalDeviceMemoryProperties memory{};
    vkGetPhysicalDeviceMemoryProperties(physical_, &memory);
    for (std::uint32_t i = 0; i < memory.memoryTypeCount; ++i) {
        if ((allowed & (1u << i)) != 0 && (memory.memoryTypes[i].propertyFlags & flags) == flags) return i;
    }
    throw std::runtime_error("Vulkan: the device has no suitable memory for frames");
}

HostBuffer VulkanRenderer::makeHostBuffer(VkDeviceSize size, VkBufferUsageFlags usage) {
    // The qualified name is needed because the member function of the same name hides the free
    // one. memoryType is passed as a callback, since the free function cannot reach physical_
    // itself.
    return dm::game::makeHostBuffer(
        device_.get(), [this](std::uint32_t allowed, VkMemoryPropertyFlags flags) { return memoryType(allowed, flags); },
        size, usage, "buffer");
}

DeviceImage VulkanRenderer::makeImage(VkFormat format) {
    VkDevice device = device_.get();
    VkImageCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    info.imageType = VK_IMAGE_TYPE_2D;
    info.format = format;
    // The extent is always the maximum, so a smaller frame fills only part of the image.
    info.extent = {static_cast<std::uint32_t>(kMaxFrameWidth), static_cast<std::uint32_t>(kMaxFrameHeight), 1};
    info.mipLevels = 1;
    info.arrayLayers = 1;
    info.samples = VK_SAMPLE_COUNT_1_BIT;
    info.tiling = VK_IMAGE_TILING_OPTIMAL;
    // Transfer use is enough for copies and blits, the operations canConvertFrames tests for; no
    // view or sampler is prepared for.
    info.usage = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    // The contents start undefined, so a layout transition has to come before the first transfer.
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    VkImage image = VK_NULL_HANDLE;
    vkCheck(vkCreateImage(device, &info, nullptr, &image), "creating a frame image");
    // Owned at once, so that the image is released if finding or allocating its memory throws.
    VkOwned<VkImage> ownedImage(image, [device](VkImage i) { vkDestroyImage(device, i, nullptr); });
    VkMemoryRequirements needs{};
    vkGetImageMemoryRequirements(device, image, &needs);
    VkMemoryAllocateInfo allocation{};
    allocation.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
    // The driver's size, not width * height * bytes per pixel, because optimal tiling may need
    // padding.
    allocation.allocationSize = needs.size;
    allocation.memoryTypeIndex = memoryType(needs.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    VkDeviceMemory memory = VK_NULL_HANDLE;
    vkCheck(vkAllocateMemory(device, &allocation, nullptr, &memory), "allocating image memory");
    DeviceImage result;
    result.memory = VkOwned<VkDeviceMemory>(memory, [device](VkDeviceMemory m) { vkFreeMemory(device, m, nullptr); });
    result.image = std::move(ownedImage);
    // An image has to be bound to memory before commands use it, and can be bound only once. On a
    // throw, result releases both handles.
    vkCheck(vkBindImageMemory(device, image, memory, 0), "binding image memory");
    return result;
}

} // namespace dm::game
