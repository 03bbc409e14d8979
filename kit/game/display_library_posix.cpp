/*
 * Fetches Vulkan's entry point through the dynamic linker, with dlopen and dlsym.
 */
#include "game/display_library.hpp"

#include <dlfcn.h>

#include <stdexcept>

namespace dm::game {

const char* defaultVulkanLibrary() { return "libvulkan.so.1"; }

PFN_vkGetInstanceProcAddr loadVulkanLibrary(const std::string& name) {
    // RTLD_NOW resolves undefined symbols here, so a broken library fails at once; RTLD_LOCAL
    // keeps its names out of later lookups.
    void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) throw std::runtime_error("Vulkan could not be loaded (" + name + ")");
    auto entry = reinterpret_cast<PFN_vkGetInstanceProcAddr>(dlsym(library, "vkGetInstanceProcAddr"));
    if (entry == nullptr) {
        dlclose(library);
        throw std::runtime_error("Vulkan could not be loaded (" + name + " has no vkGetInstanceProcAddr)");
    }
    return entry;
}

} // namespace dm::game
