#pragma once
#include "game/display_open.hpp"
#include "game/display_vulkan.hpp"

#include <string>

namespace dm::game {

/// Loads the Vulkan loader library `name` and returns its vkGetInstanceProcAddr.
/// The library stays loaded for the rest of the process: some drivers do not
/// survive being unloaded, and volk's function pointers would dangle.
/// Throws std::runtime_error "Vulkan could not be loaded (<name>)".
PFN_vkGetInstanceProcAddr loadVulkanLibrary(const std::string& name);

} // namespace dm::game
