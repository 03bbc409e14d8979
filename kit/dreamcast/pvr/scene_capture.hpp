#pragma once
// The scene of a render, read instead of drawn: the region array walked as
// the software renderer walks it, through the same list reader, each
// triangle kept the first time a tile lists it, the culled ones dropped as
// the chip culls them, and the textures decoded through a texture cache.
#include "dreamcast/pvr/render_log.hpp"
#include "dreamcast/pvr/render_registers.hpp"
#include "dreamcast/pvr/scene.hpp"
#include "dreamcast/pvr/texture.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace dm::dreamcast {

class VideoRam;

class SceneCapture {
public:
    SceneCapture(const VideoRam& vram, std::function<void(const std::string&)> log);
    ~SceneCapture();

    /// The scene the registers name, now.
    std::shared_ptr<const Scene> capture(const RenderRegisters& registers);

private:
    std::uint32_t texture(std::uint32_t tcw, std::uint32_t tsp, Scene& scene);

    const VideoRam& vram_;
    RenderLog log_;
    TextureCache textures_;
    TextureRegisters textureRegisters_;
    float cullValue_ = 0;
    std::vector<Triangle> triangles_;
    std::unordered_set<std::uint64_t> seen_;
    std::unordered_map<std::uint64_t, std::uint32_t> sceneTextures_; ///< key to index, this render
    /// The texels last copied for each key, kept for the next scene.
    struct Copy {
        SceneTexture texture;
        std::uint64_t lastUse = 0; ///< the render that last asked for it
    };
    std::unordered_map<std::uint64_t, Copy> copies_;
    std::uint64_t serial_ = 0;
    /// The opaque modifier volumes of this render, by their last face.
    struct Volume {
        std::vector<SceneVolumeTriangle> faces;
        std::unordered_set<std::uint64_t> keys;
        SceneVolumeTriangle last;
    };
    std::unordered_map<std::uint64_t, Volume> volumes_;
    std::vector<std::uint64_t> volumeOrder_;
};

/// Which renders the host's device draws: those into one of the last few
/// framebuffers the screen has shown, unless a render samples it. Any other (a texture,
/// a framebuffer not shown yet) is drawn into video RAM by the software
/// renderer, for the program may read it back.
class SceneTargets {
public:
    static constexpr unsigned kRemembered = 4;
    /// FB_R_SOF1 at a vblank when the picture is on.
    void shown(std::uint32_t fbRSof1);
    /// Whether a render whose FB_W_SOF1 is `fbWSof1` goes to the device.
    bool wanted(std::uint32_t fbWSof1) const;
    /// A render's scene: a framebuffer it samples as a texture (a picture
    /// fed back into the next) is drawn into video RAM from then on.
    void rendered(const Scene& scene);

private:
    std::vector<std::uint32_t> sampled_;
    std::uint32_t recent_[kRemembered] = {};
    unsigned count_ = 0, next_ = 0;
};

/// The framebuffer address both registers name, for comparing them: the
/// 32-bit path's offset within video RAM.
inline constexpr std::uint32_t framebufferAddress(std::uint32_t sof) { return sof & 0x007FFFFCu; }

} // namespace dm::dreamcast
