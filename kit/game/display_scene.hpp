#pragma once
// The display's second way to make a picture: a console scene drawn by the
// graphics device into an image of N times the console's size (the picture
// the window then shows, and what readBack returns). Its render pass clears
// to the background plane's colour and depth, then draws the scene's runs
// of triangles (display_scene_draws.hpp) through pipelines made as they are
// first needed; textures stay on the device while their version holds.
#include "dreamcast/pvr/scene.hpp"
#include "game/display_scene_draws.hpp"
#include "game/display_vulkan.hpp"

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace dm::game {

class SceneRenderer {
public:
    static constexpr unsigned kDescriptorSets = 2048;
    /// The registers' uniform block: the fog table, three colours, the density.
    static constexpr VkDeviceSize kRegistersBytes = 16 * 16 + 3 * 16 + 16;
    /// `memoryType(allowed, flags)` picks the device's memory type.
    using MemoryType = MemoryTypeFinder;
    SceneRenderer(VkPhysicalDevice physical, VkDevice device, MemoryType memoryType);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    /// Records the scene's drawing at `scale` (1..4); the picture is then in
    /// the transfer source layout. The device must be done with the last one.
    void record(VkCommandBuffer commands, const dreamcast::Scene& scene, int scale);
    VkImage picture() const { return colour_.image.get(); }
    int width() const { return static_cast<int>(extent_.width); }
    int height() const { return static_cast<int>(extent_.height); }

private:
    struct Buffer : HostBuffer {
        VkDeviceSize size = 0;
    };
    struct Image {
        VkOwned<VkDeviceMemory> memory;
        VkOwned<VkImage> image;
        VkOwned<VkImageView> view;
    };
    struct Texture {
        std::uint64_t version = 0;
        std::uint64_t lastUse = 0;
        Image image;
        VkDescriptorSet sets[SceneSamplerKey::kCount] = {};
    };

    // display_scene_setup.cpp: what lives as long as the renderer.
    void createLayouts();
    void createRenderPass();
    void createRegisters();
    void writeRegisters(const dreamcast::Scene& scene);
    void resize(VkExtent2D extent);
    Image makeImage(VkExtent2D extent, VkFormat format, VkImageUsageFlags usage, VkImageAspectFlags aspect);
    void ensureBuffer(Buffer& buffer, VkDeviceSize size, VkBufferUsageFlags usage);
    VkPipeline pipeline(std::uint32_t key);
    VkSampler sampler(unsigned index);
    // display_scene_textures.cpp: textures and their descriptor sets.
    void uploadTextures(VkCommandBuffer commands, const dreamcast::Scene& scene);
    VkDescriptorSet descriptor(const dreamcast::Scene& scene, std::uint32_t texture, unsigned sampler);
    VkDescriptorSet allocateSet(VkImageView view, unsigned sampler);
    void resetDescriptors();

    VkDevice device_;
    MemoryType memoryType_;
    VkFormat depthFormat_ = VK_FORMAT_D32_SFLOAT_S8_UINT;
    VkOwned<VkRenderPass> renderPass_;
    VkOwned<VkDescriptorSetLayout> setLayout_, registersLayout_;
    VkOwned<VkPipelineLayout> pipelineLayout_;
    VkOwned<VkShaderModule> vertexShader_, fragmentShader_;
    VkOwned<VkDescriptorPool> pool_, registersPool_;
    VkDescriptorSet registersSet_ = VK_NULL_HANDLE; ///< the registers' uniform buffer
    unsigned setsAllocated_ = 0;
    std::unordered_map<std::uint32_t, VkOwned<VkPipeline>> pipelines_;
    VkOwned<VkSampler> samplers_[SceneSamplerKey::kCount];
    VkExtent2D extent_{};
    Image colour_, depth_;
    VkOwned<VkFramebuffer> framebuffer_;
    Buffer vertices_, staging_, registers_;
    std::unordered_map<std::uint64_t, Texture> textures_;
    Texture white_;
    bool whiteUploaded_ = false;
    std::uint64_t frames_ = 0;
    SceneDrawList draws_;
};

} // namespace dm::game
