// The scene renderer's frame: the draw list built, textures and vertices
// uploaded, and the render pass recorded.
#include "game/display_scene.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace dm::game {
namespace {

/// The largest picture side the scene is drawn at, before the scale.
constexpr unsigned kMostSide = 1024;

/// The push constants both shaders read.
struct DrawConstants {
    // The field order and offsets are shared with the shaders: the two pairs fill 16 bytes, so
    // fogVertex starts on the 16-byte boundary a four-part vector needs. The whole is 40 bytes; a
    // change here needs the same change in the shaders.
    float scale[2];
    float origin[2];
    float fogVertex[4];
    float alphaReference;
    std::uint32_t alphaTest;
};

/// The depth the fragment shader writes for 1/w `invW`, worked out the same way.
float depthOf(float invW) { return invW > 0.0f ? std::clamp((std::log2(invW) + 64.0f) / 128.0f, 0.0f, 1.0f) : 0.0f; }

float channel(std::uint32_t argb, unsigned shift) { return static_cast<float>((argb >> shift) & 0xFFu) / 255.0f; }

// Turns packed ARGB into the R, G, B, A order of a shader vector: 0xFF800000 gives about 0.502, 0,
// 0, 1.
void putColour(float* out, std::uint32_t argb) {
    out[0] = channel(argb, 16);
    out[1] = channel(argb, 8);
    out[2] = channel(argb, 0);
    out[3] = channel(argb, 24);
}

} // namespace

// Fills the uniform block in the order kRegistersBytes counts. The 128 fog entries go two to a
// word, the even one in the low half, taking 256 bytes; three colours of 16 bytes follow, and the
// density sits at byte 304 of 320. The buffer is written in place, so the device must have
// finished the last scene.
void SceneRenderer::writeRegisters(const dreamcast::Scene& scene) {
    auto* words = static_cast<std::uint32_t*>(registers_.mapped);
    for (unsigned i = 0; i < 64; ++i)
        words[i] = (scene.fogTable[2 * i] & 0xFFFFu) | ((scene.fogTable[2 * i + 1] & 0xFFFFu) << 16);
    auto* floats = reinterpret_cast<float*>(words + 64);
    putColour(floats, scene.fogColourTable);
    putColour(floats + 4, scene.clampMin);
    putColour(floats + 8, scene.clampMax);
    floats[12] = scene.fogDensity;
}

void SceneRenderer::record(VkCommandBuffer commands, const dreamcast::Scene& scene, int scale) {
    ++frames_;
    // A scale outside 1 to 4 is clamped, so 6 draws at 4. A 640x480 scene at scale 2 gives a
    // 1280x960 picture.
    const auto n = static_cast<unsigned>(std::clamp(scale, 1, 4));
    const unsigned width = std::clamp(scene.width, 1u, kMostSide), height = std::clamp(scene.height, 1u, kMostSide);
    resize({width * n, height * n});
    buildSceneDraws(scene, draws_);
    // Must come before the render pass begins, since Vulkan does not allow copies into images
    // inside one.
    uploadTextures(commands, scene);
    // Vulkan has no buffers of size 0, and the vertex buffer is bound even for an empty scene, so
    // at least one byte is asked for.
    const VkDeviceSize bytes = std::max<VkDeviceSize>(draws_.vertices.size() * sizeof(SceneVertex), 1);
    ensureBuffer(vertices_, bytes, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT);
    if (!draws_.vertices.empty())
        std::memcpy(vertices_.mapped, draws_.vertices.data(), draws_.vertices.size() * sizeof(SceneVertex));

    VkClearValue clears[2]{};
    clears[0].color = {{channel(scene.background, 16), channel(scene.background, 8), channel(scene.background, 0),
                        channel(scene.background, 24)}};
    // The background goes through the same formula as the polygons so that the two compare
    // properly: a 1/w of 1 becomes 64/128, or 0.5. The stencil starts at 0.
    clears[1].depthStencil = {depthOf(scene.backgroundDepth), 0};
    VkRenderPassBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    begin.renderPass = renderPass_.get();
    begin.framebuffer = framebuffer_.get();
    begin.renderArea.extent = extent_;
    begin.clearValueCount = 2;
    begin.pClearValues = clears;
    vkCmdBeginRenderPass(commands, &begin, VK_SUBPASS_CONTENTS_INLINE);
    VkViewport viewport{0, 0, static_cast<float>(extent_.width), static_cast<float>(extent_.height), 0, 1};
    vkCmdSetViewport(commands, 0, 1, &viewport);
    // The clip's left and top edges; the right and bottom ones are the picture's.
    const unsigned x0 = std::min(scene.clipX0, width) * n, y0 = std::min(scene.clipY0, height) * n;
    // With a left clip of 32 at scale 2 and a width of 640, x0 is 64 and the scissor is 1280 - 64
    // = 1216 wide. The min above keeps these unsigned subtractions from wrapping when the clip
    // lies beyond the picture.
    VkRect2D scissor{{static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0)},
                     {extent_.width - x0, extent_.height - y0}};
    vkCmdSetScissor(commands, 0, 1, &scissor);
    writeRegisters(scene);
    // The registers are set 1 and hold for the whole scene, so they are bound once; set 0, the
    // texture, changes with the batches.
    vkCmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipelineLayout_.get(), 1, 1, &registersSet_, 0,
                            nullptr);
    VkDeviceSize offset = 0;
    VkBuffer buffer = vertices_.buffer.get();
    vkCmdBindVertexBuffers(commands, 0, 1, &buffer, &offset);

    // A console pixel's top left corner is where the chip samples it: it
    // lands on the centre of the device's first pixel of it.
    DrawConstants constants{};
    // Scales from console pixels, not device pixels, to the 2 units that clip space spans, so
    // vertices need no change when the scale does.
    constants.scale[0] = 2.0f / static_cast<float>(width);
    constants.scale[1] = 2.0f / static_cast<float>(height);
    // At 1280 device pixels across, one pixel is 2/1280 of clip space, so 1/1280 in from the left
    // edge is the first pixel's centre.
    constants.origin[0] = 1.0f / static_cast<float>(extent_.width) - 1.0f;
    constants.origin[1] = 1.0f / static_cast<float>(extent_.height) - 1.0f;
    constants.fogVertex[0] = channel(scene.fogColourVertex, 16);
    constants.fogVertex[1] = channel(scene.fogColourVertex, 8);
    constants.fogVertex[2] = channel(scene.fogColourVertex, 0);
    constants.fogVertex[3] = 1.0f;
    constants.alphaReference = static_cast<float>(scene.ptAlphaRef);
    // The shadow's shade of a polygon without a second set (FPU_SHAD_SCALE, in 256ths).
    const float shade = static_cast<float>(scene.shadowScale & 0xFFu) / 256.0f;
    // A register value of 0x80 gives a shade of 0.5. Alpha has its own constant of 1, so the shade
    // applies to colour alone.
    const float blendConstants[4] = {shade, shade, shade, 1.0f};
    vkCmdSetBlendConstants(commands, blendConstants);
    std::uint32_t stencil = 0;
    // The reference is dynamic state here and needs a value before the first draw; the loop then
    // records it again only when a batch differs.
    vkCmdSetStencilReference(commands, VK_STENCIL_FACE_FRONT_AND_BACK, stencil);
    // These remember what is bound, so that neighbouring batches sharing a pipeline or texture do
    // not record the same binding again. Starting from null makes the first valid one count as a
    // change.
    VkPipeline bound = VK_NULL_HANDLE;
    VkDescriptorSet boundSet = VK_NULL_HANDLE;
    bool boundTest = true;
    for (const SceneBatch& batch : draws_.batches) {
        VkPipeline p = pipeline(batch.pipeline);
        if (p != bound) {
            vkCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, p);
            bound = p;
        }
        VkDescriptorSet set = descriptor(scene, batch.texture, batch.sampler);
        if (set != boundSet && set != VK_NULL_HANDLE) {
            vkCmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipelineLayout_.get(), 0, 1, &set, 0,
                                    nullptr);
            boundSet = set;
        }
        // No texture set has been bound so far in this pass, so there is nothing for the shaders
        // to sample and the batch is passed over.
        if (boundSet == VK_NULL_HANDLE) continue;
        if (batch.alphaTest != boundTest || batch.first == draws_.batches.front().first) {
            constants.alphaTest = batch.alphaTest ? 1u : 0u;
            vkCmdPushConstants(commands, pipelineLayout_.get(), VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT,
                               0, sizeof constants, &constants);
            boundTest = batch.alphaTest;
        }
        if (batch.stencil != stencil) {
            stencil = batch.stencil;
            vkCmdSetStencilReference(commands, VK_STENCIL_FACE_FRONT_AND_BACK, stencil);
        }
        // All batches share the one vertex buffer, and first and count pick out this batch's run.
        // The list's order is kept, as blending and stencil results depend on it.
        vkCmdDraw(commands, batch.count, 1, batch.first, 0);
    }
    vkCmdEndRenderPass(commands);
}

} // namespace dm::game
