/*
 * Puts a Vulkan renderer and an optional window behind the Display interface. Opening loads
 * Vulkan, tries for a window unless off-screen was asked for, and hands the result to an object
 * that sends frames, scenes and read-backs to the renderer, and events and full screen to the
 * window. A null window stands for off-screen in all of this code, so the window-side calls test
 * for it and fall back to doing nothing or to an empty answer.
 */
#include "game/display_open.hpp"

#include "game/display_library.hpp"
#include "game/display_renderer.hpp"
#include "game/display_window.hpp"

#include <algorithm>

namespace dm::game {
namespace {

class VulkanDisplay final : public Display {
public:
    // The renderer is given window_.get(), not the parameter, which has been moved from by then.
    // This works because members are initialised in declaration order, window_ first.
    VulkanDisplay(std::unique_ptr<Window> window, std::string where)
        : window_(std::move(window)), renderer_(window_.get()), where_(std::move(where)) {}

    void present(const std::uint16_t* pixels, int width, int height) override {
        renderer_.present(pixels, width, height);
    }
    std::vector<std::uint32_t> readBack() override { return renderer_.readBack(); }
    bool presentScene(const dreamcast::Scene& scene, int scale) override {
        renderer_.presentScene(scene, scale, true);
        return true;
    }
    // Same drawing as presentScene, but the window keeps its old picture; the new one can be had
    // through readBack.
    bool drawScene(const dreamcast::Scene& scene, int scale) override {
        renderer_.presentScene(scene, scale, false);
        return true;
    }
    void shownSize(int& width, int& height) const override {
        width = renderer_.shownWidth();
        height = renderer_.shownHeight();
    }
    std::vector<KeyEvent> pollEvents(bool& closeRequested) override {
        // Cleared here so that the caller gets a definite answer off-screen too, where no window
        // sets it.
        closeRequested = false;
        return window_ != nullptr ? window_->pollEvents(closeRequested) : std::vector<KeyEvent>{};
    }
    void setFullScreen(bool on) override {
        if (window_ != nullptr) window_->setFullScreen(on);
    }
    bool fullScreen() const override { return window_ != nullptr && window_->fullScreen(); }
    bool hasWindow() const override { return window_ != nullptr; }
    std::string description() const override { return renderer_.deviceName() + ", " + where_; }

private:
    std::unique_ptr<Window> window_;  // declared first: the renderer's surface goes before the window
    VulkanRenderer renderer_;
    std::string where_;
};

} // namespace

std::unique_ptr<Display> openVulkanDisplayFrom(const DisplayOptions& options, const std::string& vulkanLibrary) {
    // Vulkan first: without it there is no point in showing a window.
    volkInitializeCustom(loadVulkanLibrary(vulkanLibrary));
    DisplayOptions checked = options;
    // A scale of 0 becomes 1 and one of 9 becomes 6, in a copy because the caller's options are
    // const.
    checked.scale = std::clamp(options.scale, 1, 6);
    std::unique_ptr<Window> window;
    std::string where = "off-screen";
    if (!options.offScreen) {
        std::string whyNot;
        // Failing to get a window is not an error: the display carries on off-screen and the
        // reason ends up in description().
        window = Window::open(checked, whyNot);
        where = window != nullptr ? "window" : "off-screen (" + whyNot + ")";
    }
    auto display = std::make_unique<VulkanDisplay>(std::move(window), where);
    if (options.fullScreen) display->setFullScreen(true);
    return display;
}

std::unique_ptr<Display> openVulkanDisplay(const DisplayOptions& options) {
    return openVulkanDisplayFrom(options, defaultVulkanLibrary());
}

} // namespace dm::game
