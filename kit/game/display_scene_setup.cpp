// The scene renderer's lasting objects: layouts, render pass, images,
// buffers, pipelines and samplers.
#include "game/display_scene.hpp"

#include "game/display_scene_shaders.hpp"

#include <cstddef>

namespace dm::game {
namespace {

/// A TSP blend factor as Vulkan's: "other" is the destination's colour for
/// the source factor and the source's for the destination factor.
VkBlendFactor blendFactorOf(unsigned code, bool source) {
    // Only codes 2 and 3 depend on the side: code 2 is the destination's colour as a source factor
    // and the source's colour as a destination factor. The mask leaves 7 as the one value for the
    // default case.
    switch (code & 7u) {
    case 0: return VK_BLEND_FACTOR_ZERO;
    case 1: return VK_BLEND_FACTOR_ONE;
    case 2: return source ? VK_BLEND_FACTOR_DST_COLOR : VK_BLEND_FACTOR_SRC_COLOR;
    case 3: return source ? VK_BLEND_FACTOR_ONE_MINUS_DST_COLOR : VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR;
    case 4: return VK_BLEND_FACTOR_SRC_ALPHA;
    case 5: return VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    case 6: return VK_BLEND_FACTOR_DST_ALPHA;
    default: return VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA;
    }
}

/// The ISP word's depth modes, in the same order as Vulkan's compare ops.
VkCompareOp compareOf(unsigned mode) { return static_cast<VkCompareOp>(mode & 7u); }

// Takes the axis values of SceneSamplerKey, where flip means mirrored repeat; a value other than 1
// or 2 repeats.
VkSamplerAddressMode addressOf(unsigned mode) {
    if (mode == 1) return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    return mode == 2 ? VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT : VK_SAMPLER_ADDRESS_MODE_REPEAT;
}

/// The stencil test and writes of each kind of pipeline (display_scene_draws.hpp
/// names the bits); the reference is the batch's.
VkStencilOpState stencilOf(unsigned kind) {
    // The zeroed masks mean that a kind writes no stencil bits unless its case sets writeMask.
    // Only passOp is changed below, so a pixel that fails the depth or stencil test keeps its
    // bits.
    VkStencilOpState s{};
    s.failOp = s.passOp = s.depthFailOp = VK_STENCIL_OP_KEEP;
    s.compareOp = VK_COMPARE_OP_ALWAYS;
    switch (kind) {
    // Both marks are replaced together, so the nearest polygon drawn decides alone: reference 8
    // over a pixel holding 4 leaves 8, and reference 0 leaves neither. Bits 0 and 1 are outside
    // the mask.
    case ScenePipelineKey::Polygon:
        s.passOp = VK_STENCIL_OP_REPLACE;
        s.writeMask = kStencilDarkened | kStencilSecondSet;
        break;
    // Invert would flip the whole stencil value; the mask keeps it to bit 0. That bit then holds
    // the parity of the faces in front of the pixel: one face leaves 1 (inside), two leave 0
    // (outside).
    case ScenePipelineKey::VolumeFace:
        s.passOp = VK_STENCIL_OP_INVERT;
        s.writeMask = 1;
        break;
    // The two kinds have the same state here and differ only through the batch's reference. Both
    // references have bit 1 set, so these passes add to the shadow and never remove it, and the
    // shadows of several volumes join up.
    case ScenePipelineKey::VolumeInside:
    case ScenePipelineKey::VolumeOutside:
        s.compareOp = VK_COMPARE_OP_EQUAL;
        s.compareMask = 1;
        s.passOp = VK_STENCIL_OP_REPLACE;
        s.writeMask = 2;
        break;
    // Runs on every pixel whatever its value, and the mask spares the shadow bit and the polygons'
    // marks.
    case ScenePipelineKey::ClearInside:
        s.passOp = VK_STENCIL_OP_ZERO;
        s.writeMask = 1;
        break;
    // Both bits must be set to match the reference 6: a marked pixel outside the shadow holds 4,
    // and 4 is not 6. With no write mask, the marks stay as they are for the second set's pass.
    case ScenePipelineKey::Darken:
        s.compareOp = VK_COMPARE_OP_EQUAL;
        s.compareMask = 2 | kStencilDarkened;
        break;
    // Matches the reference 10, so a pixel holding 8 without the shadow bit keeps its first set.
    // Nothing is written to the stencil, so one triangle drawn here can't shut out the next.
    default: // the second set
        s.compareOp = VK_COMPARE_OP_EQUAL;
        s.compareMask = 2 | kStencilSecondSet;
        break;
    }
    return s;
}

// Taking the array by reference keeps its length, so sizeof gives the size of the code in bytes,
// as Vulkan wants; a plain pointer would give the pointer's size. The deleter captures the device
// handle by value and so doesn't depend on the renderer object.
template <std::size_t N> VkOwned<VkShaderModule> shaderModule(VkDevice device, const std::uint32_t (&code)[N]) {
    VkShaderModuleCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
    info.codeSize = sizeof code;
    info.pCode = code;
    VkShaderModule module = VK_NULL_HANDLE;
    vkCheck(vkCreateShaderModule(device, &info, nullptr, &module), "creating a shader");
    return {module, [device](VkShaderModule m) { vkDestroyShaderModule(device, m, nullptr); }};
}

} // namespace

SceneRenderer::SceneRenderer(VkPhysicalDevice physical, VkDevice device, MemoryType memoryType)
    : device_(device), memoryType_(std::move(memoryType)) {
    // Depth as a float with a stencil where the device has it (one of the two is always there).
    VkFormatProperties properties{};
    // The optimal tiling features are the ones to ask about, since makeImage creates its images
    // with that tiling.
    vkGetPhysicalDeviceFormatProperties(physical, VK_FORMAT_D32_SFLOAT_S8_UINT, &properties);
    depthFormat_ = (properties.optimalTilingFeatures & VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT) != 0
                       ? VK_FORMAT_D32_SFLOAT_S8_UINT
                       : VK_FORMAT_D24_UNORM_S8_UINT;
    // The order counts: createRenderPass reads depthFormat_, and createRegisters allocates its set
    // from the layout that createLayouts makes. Images, pipelines and samplers are not made here;
    // resize, pipeline and sampler make them when called.
    createLayouts();
    createRenderPass();
    createRegisters();
    vertexShader_ = shaderModule(device_, shaders::kSceneVertex);
    fragmentShader_ = shaderModule(device_, shaders::kSceneFragment);
}

SceneRenderer::~SceneRenderer() = default;

// Makes what all the pipelines share: a set layout for one texture with its sampler, another for
// one uniform buffer, the pipeline layout joining them, and the pool for the texture sets. The
// uniform set has a pool of its own in createRegisters.
void SceneRenderer::createLayouts() {
    VkDevice device = device_;
    VkDescriptorSetLayoutBinding binding{};
    binding.binding = 0;
    binding.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    binding.descriptorCount = 1;
    binding.stageFlags = VK_SHADER_STAGE_FRAGMENT_BIT;
    VkDescriptorSetLayoutCreateInfo setInfo{};
    setInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
    setInfo.bindingCount = 1;
    setInfo.pBindings = &binding;
    VkDescriptorSetLayout set = VK_NULL_HANDLE;
    vkCheck(vkCreateDescriptorSetLayout(device, &setInfo, nullptr, &set), "creating a descriptor set layout");
    setLayout_ = {set, [device](VkDescriptorSetLayout l) { vkDestroyDescriptorSetLayout(device, l, nullptr); }};
    VkDescriptorSetLayoutBinding uniforms{};
    uniforms.binding = 0;
    uniforms.descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
    uniforms.descriptorCount = 1;
    uniforms.stageFlags = VK_SHADER_STAGE_FRAGMENT_BIT;
    // The create info is used again with only the binding swapped; the binding count of 1 still
    // holds.
    setInfo.pBindings = &uniforms;
    VkDescriptorSetLayout registers = VK_NULL_HANDLE;
    vkCheck(vkCreateDescriptorSetLayout(device, &setInfo, nullptr, &registers), "creating a descriptor set layout");
    registersLayout_ = {registers, [device](VkDescriptorSetLayout l) { vkDestroyDescriptorSetLayout(device, l, nullptr); }};
    // The position in this array is the set number the shaders use: the texture is set 0 and the
    // registers are set 1.
    const VkDescriptorSetLayout sets[2] = {set, registers};
    VkPushConstantRange push{};
    push.stageFlags = VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT;
    // Both stages share the one range of 48 bytes from offset 0, so a push has to name both stage
    // flags. Vulkan guarantees at least 128 bytes, so the size fits every device.
    push.size = 48;
    VkPipelineLayoutCreateInfo layoutInfo{};
    layoutInfo.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
    layoutInfo.setLayoutCount = 2;
    layoutInfo.pSetLayouts = sets;
    layoutInfo.pushConstantRangeCount = 1;
    layoutInfo.pPushConstantRanges = &push;
    VkPipelineLayout layout = VK_NULL_HANDLE;
    vkCheck(vkCreatePipelineLayout(device, &layoutInfo, nullptr, &layout), "creating a pipeline layout");
    pipelineLayout_ = {layout, [device](VkPipelineLayout l) { vkDestroyPipelineLayout(device, l, nullptr); }};
    // Each set holds a single descriptor, so one constant serves as both the descriptor count and
    // the set limit. The pool is made without the flag for freeing single sets, so they can only
    // be given back by resetting the whole pool.
    VkDescriptorPoolSize size{VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, kDescriptorSets};
    VkDescriptorPoolCreateInfo poolInfo{};
    poolInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    poolInfo.maxSets = kDescriptorSets;
    poolInfo.poolSizeCount = 1;
    poolInfo.pPoolSizes = &size;
    VkDescriptorPool pool = VK_NULL_HANDLE;
    vkCheck(vkCreateDescriptorPool(device, &poolInfo, nullptr, &pool), "creating a descriptor pool");
    pool_ = {pool, [device](VkDescriptorPool p) { vkDestroyDescriptorPool(device, p, nullptr); }};
}

// Builds the single uniform buffer and the descriptor set that points at it, once for the
// renderer's life. The set needs no deleter because destroying its pool frees it.
void SceneRenderer::createRegisters() {
    VkDevice device = device_;
    VkDescriptorPoolSize size{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1};
    VkDescriptorPoolCreateInfo poolInfo{};
    poolInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    poolInfo.maxSets = 1;
    poolInfo.poolSizeCount = 1;
    poolInfo.pPoolSizes = &size;
    VkDescriptorPool pool = VK_NULL_HANDLE;
    vkCheck(vkCreateDescriptorPool(device, &poolInfo, nullptr, &pool), "creating a descriptor pool");
    registersPool_ = {pool, [device](VkDescriptorPool p) { vkDestroyDescriptorPool(device, p, nullptr); }};
    VkDescriptorSetLayout layout = registersLayout_.get();
    VkDescriptorSetAllocateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
    info.descriptorPool = pool;
    info.descriptorSetCount = 1;
    info.pSetLayouts = &layout;
    vkCheck(vkAllocateDescriptorSets(device, &info, &registersSet_), "allocating a descriptor set");
    // The buffer has to exist before the descriptor is written, because the write records its
    // handle. If registers_ were ever replaced by a larger buffer, the set would have to be
    // written again.
    ensureBuffer(registers_, kRegistersBytes, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT);
    VkDescriptorBufferInfo buffer{registers_.buffer.get(), 0, kRegistersBytes};
    VkWriteDescriptorSet write{};
    write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
    write.dstSet = registersSet_;
    write.descriptorCount = 1;
    write.descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
    write.pBufferInfo = &buffer;
    vkUpdateDescriptorSets(device, 1, &write, 0, nullptr);
}

// One subpass draws everything, so the volume passes can test the depth and stencil that earlier
// batches wrote. Only the colour is kept afterwards.
void SceneRenderer::createRenderPass() {
    VkAttachmentDescription attachments[2]{};
    attachments[0].format = VK_FORMAT_R8G8B8A8_UNORM;
    attachments[0].samples = VK_SAMPLE_COUNT_1_BIT;
    attachments[0].loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
    attachments[0].storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    attachments[0].stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    attachments[0].stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    // The undefined layout lets the driver drop the old contents, which is fine because the
    // attachment is cleared on load. It also means that the pass can begin whatever layout the
    // image was left in.
    attachments[0].initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    // The pass itself moves the image to the layout a copy reads from, so the copy needs no layout
    // barrier of its own.
    attachments[0].finalLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
    // The copy carries over the clear on load, the sample count and the undefined starting layout;
    // the lines below change what differs for depth.
    attachments[1] = attachments[0];
    attachments[1].format = depthFormat_;
    attachments[1].storeOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    // The stencil has to start from a known value in each picture, since the volume faces flip
    // bits and don't set them.
    attachments[1].stencilLoadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
    attachments[1].finalLayout = VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
    VkAttachmentReference colour{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
    VkAttachmentReference depth{1, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL};
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = 1;
    subpass.pColorAttachments = &colour;
    subpass.pDepthStencilAttachment = &depth;
    // Before: the last picture's copies out; after: the copies of this one.
    VkSubpassDependency dependencies[2]{};
    dependencies[0].srcSubpass = VK_SUBPASS_EXTERNAL;
    dependencies[0].dstSubpass = 0;
    dependencies[0].srcStageMask = VK_PIPELINE_STAGE_TRANSFER_BIT;
    // The fragment shader stage is included so that texture data written by earlier transfers is
    // visible when it is sampled. The other two stages cover the clearing and writing of the
    // attachments.
    dependencies[0].dstStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT |
                                   VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT;
    dependencies[0].srcAccessMask = VK_ACCESS_TRANSFER_READ_BIT | VK_ACCESS_TRANSFER_WRITE_BIT;
    dependencies[0].dstAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT | VK_ACCESS_COLOR_ATTACHMENT_READ_BIT |
                                    VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT | VK_ACCESS_SHADER_READ_BIT;
    dependencies[1].srcSubpass = 0;
    dependencies[1].dstSubpass = VK_SUBPASS_EXTERNAL;
    // Only colour output is waited for, because the depth and stencil are discarded and not
    // copied.
    dependencies[1].srcStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    dependencies[1].dstStageMask = VK_PIPELINE_STAGE_TRANSFER_BIT;
    dependencies[1].srcAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
    dependencies[1].dstAccessMask = VK_ACCESS_TRANSFER_READ_BIT;
    VkRenderPassCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO;
    info.attachmentCount = 2;
    info.pAttachments = attachments;
    info.subpassCount = 1;
    info.pSubpasses = &subpass;
    info.dependencyCount = 2;
    info.pDependencies = dependencies;
    VkDevice device = device_;
    VkRenderPass pass = VK_NULL_HANDLE;
    vkCheck(vkCreateRenderPass(device, &info, nullptr, &pass), "creating the scene's render pass");
    renderPass_ = {pass, [device](VkRenderPass p) { vkDestroyRenderPass(device, p, nullptr); }};
}

// Makes a 2D image with one mip level and one layer, gives it its own device memory, and views it
// through the given aspects. The returned Image owns all three handles.
SceneRenderer::Image SceneRenderer::makeImage(VkExtent2D extent, VkFormat format, VkImageUsageFlags usage,
                                              VkImageAspectFlags aspect) {
    VkDevice device = device_;
    VkImageCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    info.imageType = VK_IMAGE_TYPE_2D;
    info.format = format;
    info.extent = {extent.width, extent.height, 1};
    info.mipLevels = 1;
    info.arrayLayers = 1;
    info.samples = VK_SAMPLE_COUNT_1_BIT;
    info.tiling = VK_IMAGE_TILING_OPTIMAL;
    info.usage = usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    Image result;
    VkImage image = VK_NULL_HANDLE;
    vkCheck(vkCreateImage(device, &info, nullptr, &image), "creating a scene image");
    VkMemoryRequirements needs{};
    vkGetImageMemoryRequirements(device, image, &needs);
    VkMemoryAllocateInfo allocation{};
    allocation.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
    allocation.allocationSize = needs.size;
    // The image's requirements limit which memory types it may use; memoryType_ picks an index
    // from that mask with the device-local property.
    allocation.memoryTypeIndex = memoryType_(needs.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    VkDeviceMemory memory = VK_NULL_HANDLE;
    vkCheck(vkAllocateMemory(device, &allocation, nullptr, &memory), "allocating scene image memory");
    result.memory = {memory, [device](VkDeviceMemory m) { vkFreeMemory(device, m, nullptr); }};
    result.image = {image, [device](VkImage i) { vkDestroyImage(device, i, nullptr); }};
    // Memory must be bound before the view is created, as Vulkan requires for a view of an image
    // like this.
    vkCheck(vkBindImageMemory(device, image, memory, 0), "binding scene image memory");
    VkImageViewCreateInfo viewInfo{};
    viewInfo.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
    viewInfo.image = image;
    viewInfo.viewType = VK_IMAGE_VIEW_TYPE_2D;
    viewInfo.format = format;
    viewInfo.subresourceRange = {aspect, 0, 1, 0, 1};
    VkImageView view = VK_NULL_HANDLE;
    vkCheck(vkCreateImageView(device, &viewInfo, nullptr, &view), "creating an image view");
    result.view = {view, [device](VkImageView v) { vkDestroyImageView(device, v, nullptr); }};
    return result;
}

// Does nothing when the size is unchanged. Otherwise the old framebuffer is destroyed, so no
// submitted work may still be using it. The null check makes the first call build the images
// whatever extent_ holds.
void SceneRenderer::resize(VkExtent2D extent) {
    if (extent.width == extent_.width && extent.height == extent_.height && framebuffer_.get() != VK_NULL_HANDLE)
        return;
    // The framebuffer refers to the views of both images, so it goes before they are replaced. If
    // a step below throws, it stays null and the next call builds everything again.
    framebuffer_.reset();
    colour_ = makeImage(extent, VK_FORMAT_R8G8B8A8_UNORM,
                        VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT, VK_IMAGE_ASPECT_COLOR_BIT);
    // The view takes both aspects because a single attachment serves the depth and the stencil
    // test.
    depth_ = makeImage(extent, depthFormat_, VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT,
                       VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT);
    VkImageView views[2] = {colour_.view.get(), depth_.view.get()};
    VkFramebufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
    info.renderPass = renderPass_.get();
    info.attachmentCount = 2;
    info.pAttachments = views;
    info.width = extent.width;
    info.height = extent.height;
    info.layers = 1;
    VkDevice device = device_;
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
    vkCheck(vkCreateFramebuffer(device, &info, nullptr, &framebuffer), "creating the scene's framebuffer");
    framebuffer_ = {framebuffer, [device](VkFramebuffer f) { vkDestroyFramebuffer(device, f, nullptr); }};
    extent_ = extent;
}

// Makes sure the buffer holds at least size bytes, and never shrinks it. Growing gives a new
// buffer without the old contents, so call it before filling the buffer, and write again any
// descriptor that names the old handle.
void SceneRenderer::ensureBuffer(Buffer& buffer, VkDeviceSize size, VkBufferUsageFlags usage) {
    if (buffer.size >= size) return;
    // Sizes double from 65536, so a slowly growing scene seldom reallocates: a request for 100000
    // bytes gets 131072.
    VkDeviceSize grown = 1 << 16;
    while (grown < size) grown *= 2;
    // The old buffer is let go before the new one is made, so the two don't take up memory
    // together.
    buffer = Buffer{};
    // Only the HostBuffer part is assigned, so the size has to be set separately on the next line.
    static_cast<HostBuffer&>(buffer) = makeHostBuffer(device_, memoryType_, grown, usage, "scene buffer");
    buffer.size = grown;
}

// Returns the pipeline for a packed key, building it on first use and keeping it in pipelines_.
// The caller borrows the handle. For example, 46 = 6 + 8 + 32 unpacks to depth mode 6, depth
// writes on, no blending, source factor 1, destination factor 0 and kind Polygon.
VkPipeline SceneRenderer::pipeline(std::uint32_t packed) {
    auto found = pipelines_.find(packed);
    if (found != pipelines_.end()) return found->second.get();
    const ScenePipelineKey key = ScenePipelineKey::unpack(packed);
    VkPipelineShaderStageCreateInfo stages[2]{};
    stages[0].sType = stages[1].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
    stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
    stages[0].module = vertexShader_.get();
    stages[0].pName = "main";
    stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
    stages[1].module = fragmentShader_.get();
    stages[1].pName = "main";
    VkVertexInputBindingDescription binding{0, sizeof(SceneVertex), VK_VERTEX_INPUT_RATE_VERTEX};
    // Several attributes read neighbouring fields at once: location 0 takes x, y and invW,
    // location 1 takes u and v, and location 4 takes isp and tsp. Reordering SceneVertex would
    // break them without a compile error. The colours arrive scaled to 0 to 1, with the word's
    // lowest byte, blue, first on a little-endian machine.
    const VkVertexInputAttributeDescription attributes[] = {
        {0, 0, VK_FORMAT_R32G32B32_SFLOAT, offsetof(SceneVertex, x)},
        {1, 0, VK_FORMAT_R32G32_SFLOAT, offsetof(SceneVertex, u)},
        {2, 0, VK_FORMAT_R8G8B8A8_UNORM, offsetof(SceneVertex, base)},
        {3, 0, VK_FORMAT_R8G8B8A8_UNORM, offsetof(SceneVertex, offset)},
        {4, 0, VK_FORMAT_R32G32_UINT, offsetof(SceneVertex, isp)},
    };
    VkPipelineVertexInputStateCreateInfo input{};
    input.sType = VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO;
    input.vertexBindingDescriptionCount = 1;
    input.pVertexBindingDescriptions = &binding;
    input.vertexAttributeDescriptionCount = 5;
    input.pVertexAttributeDescriptions = attributes;
    VkPipelineInputAssemblyStateCreateInfo assembly{};
    assembly.sType = VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO;
    assembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    VkPipelineViewportStateCreateInfo viewport{};
    viewport.sType = VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO;
    // Only the counts are given; the rectangles themselves are dynamic state.
    viewport.viewportCount = 1;
    viewport.scissorCount = 1;
    VkPipelineRasterizationStateCreateInfo raster{};
    raster.sType = VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO;
    raster.polygonMode = VK_POLYGON_MODE_FILL;
    raster.cullMode = VK_CULL_MODE_NONE; // culled as the chip culls, when the scene was read
    raster.lineWidth = 1.0f;
    VkPipelineMultisampleStateCreateInfo multisample{};
    multisample.sType = VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO;
    multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
    using Kind = ScenePipelineKey::Kind;
    // The passes that appendWhole emits must reach every pixel whatever its depth, so the depth
    // test is turned off for them.
    const bool whole = key.kind == Kind::VolumeInside || key.kind == Kind::VolumeOutside ||
                       key.kind == Kind::ClearInside || key.kind == Kind::Darken;
    VkPipelineDepthStencilStateCreateInfo depth{};
    depth.sType = VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO;
    depth.depthTestEnable = whole ? VK_FALSE : VK_TRUE;
    depth.depthWriteEnable = key.depthWrite ? VK_TRUE : VK_FALSE;
    depth.depthCompareOp = compareOf(key.depthMode);
    // The test is on for every kind, because plain polygons also write their marks through it.
    depth.stencilTestEnable = VK_TRUE;
    depth.front = stencilOf(key.kind);
    // With culling off, both windings are drawn, and a volume's back faces must flip the inside
    // bit just as its front faces do.
    depth.back = depth.front;
    VkPipelineColorBlendAttachmentState blend{};
    // The factors are filled in even when blending is off; Vulkan ignores them then.
    blend.blendEnable = key.blend ? VK_TRUE : VK_FALSE;
    blend.srcColorBlendFactor = blend.srcAlphaBlendFactor = blendFactorOf(key.srcFactor, true);
    blend.dstColorBlendFactor = blend.dstAlphaBlendFactor = blendFactorOf(key.dstFactor, false);
    blend.colorBlendOp = blend.alphaBlendOp = VK_BLEND_OP_ADD;
    blend.colorWriteMask = VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT |
                           VK_COLOR_COMPONENT_A_BIT;
    if (key.kind == Kind::Darken) {
        // The colour times the shade in the blend constants; alpha as it is.
        blend.srcColorBlendFactor = VK_BLEND_FACTOR_ZERO;
        // With a blend constant of 0.5, a channel at 0.8 becomes 0.8 * 0.5 = 0.4, whatever the
        // shader puts out.
        blend.dstColorBlendFactor = VK_BLEND_FACTOR_CONSTANT_COLOR;
        blend.colorWriteMask = VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT;
    } else if (key.kind != Kind::Polygon && key.kind != Kind::SecondSet) {
        // The volume passes only touch the stencil, so their colours must not reach the picture.
        blend.colorWriteMask = 0;
    }
    VkPipelineColorBlendStateCreateInfo blending{};
    blending.sType = VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO;
    blending.attachmentCount = 1;
    blending.pAttachments = &blend;
    // These four must be set while recording, before a draw. A dynamic reference lets polygons
    // with references 0, 4 and 8 share one pipeline, and a dynamic viewport lets the pipelines
    // outlive a resize.
    const VkDynamicState dynamic[] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR,
                                      VK_DYNAMIC_STATE_STENCIL_REFERENCE, VK_DYNAMIC_STATE_BLEND_CONSTANTS};
    VkPipelineDynamicStateCreateInfo dynamicState{};
    dynamicState.sType = VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO;
    dynamicState.dynamicStateCount = 4;
    dynamicState.pDynamicStates = dynamic;
    VkGraphicsPipelineCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO;
    info.stageCount = 2;
    info.pStages = stages;
    info.pVertexInputState = &input;
    info.pInputAssemblyState = &assembly;
    info.pViewportState = &viewport;
    info.pRasterizationState = &raster;
    info.pMultisampleState = &multisample;
    info.pDepthStencilState = &depth;
    info.pColorBlendState = &blending;
    info.pDynamicState = &dynamicState;
    info.layout = pipelineLayout_.get();
    // The pipeline is tied to this render pass or a compatible one, so a change to the attachment
    // formats would need new pipelines.
    info.renderPass = renderPass_.get();
    VkDevice device = device_;
    VkPipeline handle = VK_NULL_HANDLE;
    vkCheck(vkCreateGraphicsPipelines(device, VK_NULL_HANDLE, 1, &info, nullptr, &handle), "creating a pipeline");
    pipelines_.emplace(packed, VkOwned<VkPipeline>(handle, [device](VkPipeline p) { vkDestroyPipeline(device, p, nullptr); }));
    return handle;
}

// Makes each sampler on first use and keeps it in its slot. The index must come from
// SceneSamplerKey::index, so it runs from 0 to 17; there is no range check here.
VkSampler SceneRenderer::sampler(unsigned index) {
    VkOwned<VkSampler>& slot = samplers_[index];
    if (slot.get() != VK_NULL_HANDLE) return slot.get();
    // The index is taken apart in the reverse of SceneSamplerKey::index. For 14: at least 9, so
    // bilinear; 14 % 9 = 5 and 5 / 3 = 1, so u clamps; 14 % 3 = 2, so v flips.
    const bool bilinear = index >= 9;
    VkSamplerCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
    info.magFilter = info.minFilter = bilinear ? VK_FILTER_LINEAR : VK_FILTER_NEAREST;
    info.mipmapMode = VK_SAMPLER_MIPMAP_MODE_NEAREST;
    info.addressModeU = addressOf((index % 9) / 3);
    info.addressModeV = addressOf(index % 3);
    info.addressModeW = VK_SAMPLER_ADDRESS_MODE_REPEAT;
    // Keeps sampling to the base mip level.
    info.maxLod = 0.0f;
    VkDevice device = device_;
    VkSampler handle = VK_NULL_HANDLE;
    vkCheck(vkCreateSampler(device, &info, nullptr, &handle), "creating a sampler");
    slot = {handle, [device](VkSampler s) { vkDestroySampler(device, s, nullptr); }};
    return handle;
}

} // namespace dm::game
