#pragma once
// The game's Display as the platform layer makes it: Vulkan, loaded at run
// time, showing frames in the game's window or an off-screen image.
#include "game/display.hpp"

#include <memory>
#include <string>

namespace dm::game {

/// Loads Vulkan at run time (defaultVulkanLibrary()), opens the window (or,
/// with offScreen or when there is no display to open one on, an off-screen
/// image) and the device. Throws std::runtime_error with one line saying what
/// failed, e.g. "Vulkan could not be loaded (libvulkan.so.1)".
std::unique_ptr<Display> openVulkanDisplay(const DisplayOptions& options);

/// The same with the Vulkan loader library named: tests ask for a name that
/// does not exist to see the failure a player without Vulkan gets.
std::unique_ptr<Display> openVulkanDisplayFrom(const DisplayOptions& options, const std::string& vulkanLibrary);

/// The Vulkan loader's file name on this system: "vulkan-1.dll" or "libvulkan.so.1".
const char* defaultVulkanLibrary();

} // namespace dm::game
