// The scene renderer's textures: uploaded when a scene brings one the
// device lacks or holds at another version, with a descriptor set for each
// sampler a polygon takes it with.
#include "game/display_scene.hpp"

#include <cstring>

namespace dm::game {
namespace {

/// Frames a texture may go unused before it leaves the device.
constexpr std::uint64_t kTextureKeptFrames = 600;
/// Descriptor sets kept free for one frame's new ones.
constexpr unsigned kSetsAFrame = 512;

} // namespace

// Gets every texture of the scene ready for descriptor, which looks entries up by the same keys,
// so it has to run before the scene's polygons ask for their sets. Sizes are added up first, then
// one staging buffer is filled and one copy per texture is recorded.
void SceneRenderer::uploadTextures(VkCommandBuffer commands, const dreamcast::Scene& scene) {
    // A reset kills every set handed out so far, so it happens here, before this frame takes its
    // first one, once fewer than kSetsAFrame are left.
    if (setsAllocated_ + kSetsAFrame > kDescriptorSets) resetDescriptors();
    // A texture last used in frame 100 is still kept in frame 700 and goes in frame 701.
    std::erase_if(textures_, [this](const auto& entry) { return entry.second.lastUse + kTextureKeptFrames < frames_; });
    // What needs copying, and where in the staging buffer.
    struct Copy {
        // Held while later textures are inserted into textures_, so that container must not move
        // its elements.
        Texture* texture;
        // Null marks the white texel, which no scene texture supplies.
        const dreamcast::SceneTexture* source;
        VkDeviceSize at;
    };
    std::vector<Copy> copies;
    VkDeviceSize bytes = 0;
    // Made once and then kept, since white_ lies outside textures_ and is not subject to the
    // eviction above.
    if (!whiteUploaded_) {
        white_.image = makeImage({1, 1}, VK_FORMAT_B8G8R8A8_UNORM,
                                 VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT, VK_IMAGE_ASPECT_COLOR_BIT);
        copies.push_back({&white_, nullptr, 0});
        bytes = 4;
        whiteUploaded_ = true;
    }
    for (const dreamcast::SceneTexture& source : scene.textures) {
        Texture& texture = textures_[source.key];
        texture.lastUse = frames_;
        // A new entry has no image yet, so it is uploaded whatever its version. A key listed twice
        // with one version is copied once.
        if (texture.image.image.get() != VK_NULL_HANDLE && texture.version == source.version) continue;
        texture.version = source.version;
        texture.image = makeImage({source.width, source.height}, VK_FORMAT_B8G8R8A8_UNORM,
                                  VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT,
                                  VK_IMAGE_ASPECT_COLOR_BIT);
        for (VkDescriptorSet& set : texture.sets) set = VK_NULL_HANDLE; // they name the old image
        copies.push_back({&texture, &source, bytes});
        // Each texel takes four bytes, so offsets stay multiples of four, as the copy requires.
        // After the white texel at 0, an 8x8 texture starts at 4 and the next one at 260.
        bytes += VkDeviceSize{source.width} * source.height * 4;
    }
    if (copies.empty()) return;
    ensureBuffer(staging_, bytes, VK_BUFFER_USAGE_TRANSFER_SRC_BIT);
    auto* staging = static_cast<std::uint8_t*>(staging_.mapped);
    for (const Copy& copy : copies) {
        VkImage image = copy.texture->image.image.get();
        VkExtent3D extent{1, 1, 1};
        if (copy.source != nullptr) {
            // The room was reserved from width and height, so texels must hold width * height
            // values; more would run into the next texture's bytes.
            std::memcpy(staging + copy.at, copy.source->texels->data(), copy.source->texels->size() * 4);
            extent = {copy.source->width, copy.source->height, 1};
        } else {
            const std::uint32_t white = 0xFFFFFFFFu;
            std::memcpy(staging + copy.at, &white, 4);
        }
        // The image is freshly made, so there are no contents to keep.
        changeLayout(commands, image, {.from = VK_IMAGE_LAYOUT_UNDEFINED, .to = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                                       .toAccess = VK_ACCESS_TRANSFER_WRITE_BIT,
                                       .fromStage = VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT});
        VkBufferImageCopy region{};
        region.bufferOffset = copy.at;
        region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        region.imageExtent = extent;
        vkCmdCopyBufferToImage(commands, staging_.buffer.get(), image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1,
                               &region);
        // Makes the copied texels visible to the fragment shader before it samples them.
        changeLayout(commands, image, {.from = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                                       .to = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                                       .fromAccess = VK_ACCESS_TRANSFER_WRITE_BIT,
                                       .toAccess = VK_ACCESS_SHADER_READ_BIT,
                                       .toStage = VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT});
    }
}

// An index past the scene's textures selects white. samplerIndex must be within the sets array.
VkDescriptorSet SceneRenderer::descriptor(const dreamcast::Scene& scene, std::uint32_t index, unsigned samplerIndex) {
    Texture* texture = &white_;
    if (index < scene.textures.size()) texture = &textures_[scene.textures[index].key];
    VkDescriptorSet& set = texture->sets[samplerIndex];
    // Made on first use, then reused until the image is replaced or the pool is reset.
    if (set == VK_NULL_HANDLE) set = allocateSet(texture->image.view.get(), samplerIndex);
    // White has nothing to fall back on, so its null is returned and the caller can receive one.
    if (set != VK_NULL_HANDLE || texture == &white_) return set;
    // The pool is spent for this frame: the polygon goes untextured.
    VkDescriptorSet& blank = white_.sets[0];
    if (blank == VK_NULL_HANDLE) blank = allocateSet(white_.image.view.get(), 0);
    return blank;
}

VkDescriptorSet SceneRenderer::allocateSet(VkImageView view, unsigned samplerIndex) {
    VkDescriptorSetLayout layout = setLayout_.get();
    VkDescriptorSetAllocateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
    info.descriptorPool = pool_.get();
    info.descriptorSetCount = 1;
    info.pSetLayouts = &layout;
    VkDescriptorSet set = VK_NULL_HANDLE;
    // Failure is reported as null rather than thrown, which lets descriptor fall back to white.
    // Only sets really obtained are counted.
    if (setsAllocated_ >= kDescriptorSets || vkAllocateDescriptorSets(device_, &info, &set) != VK_SUCCESS)
        return VK_NULL_HANDLE;
    ++setsAllocated_;
    VkDescriptorImageInfo image{};
    image.sampler = sampler(samplerIndex);
    image.imageView = view;
    image.imageLayout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
    VkWriteDescriptorSet write{};
    write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
    write.dstSet = set;
    write.descriptorCount = 1;
    write.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    write.pImageInfo = &image;
    vkUpdateDescriptorSets(device_, 1, &write, 0, nullptr);
    return set;
}

// The pool reset frees all its sets at once, so the cached handles must be cleared with it, or
// descriptor would return dead ones. No pending commands may still use them.
void SceneRenderer::resetDescriptors() {
    vkCheck(vkResetDescriptorPool(device_, pool_.get(), 0), "resetting the descriptor pool");
    setsAllocated_ = 0;
    for (auto& [key, texture] : textures_)
        for (VkDescriptorSet& set : texture.sets) set = VK_NULL_HANDLE;
    for (VkDescriptorSet& set : white_.sets) set = VK_NULL_HANDLE;
}

} // namespace dm::game
