#pragma once
#include "game/display.hpp"

#include <memory>
#include <string>

namespace dm::game {

/// The Vulkan loader's file name on this system: "vulkan-1.dll" or "libvulkan.so.1".
const char* defaultVulkanLibrary();

/// Display::open with the Vulkan loader library named: tests ask for a name
/// that does not exist to see the failure a player without Vulkan gets.
std::unique_ptr<Display> openDisplay(const DisplayOptions& options, const std::string& vulkanLibrary);

} // namespace dm::game
