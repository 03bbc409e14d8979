#include "game/display_library.hpp"

#include <windows.h>

#include <stdexcept>

namespace dm::game {

const char* defaultVulkanLibrary() { return "vulkan-1.dll"; }

PFN_vkGetInstanceProcAddr loadVulkanLibrary(const std::string& name) {
    // The name is plain ASCII (ours, or a test's), so the ANSI call is exact.
    HMODULE library = LoadLibraryA(name.c_str());
    if (library == nullptr) throw std::runtime_error("Vulkan could not be loaded (" + name + ")");
    // Through a plain function pointer type, which every function pointer converts to.
    auto entry = reinterpret_cast<PFN_vkGetInstanceProcAddr>(
        reinterpret_cast<void (*)()>(GetProcAddress(library, "vkGetInstanceProcAddr")));
    if (entry == nullptr) {
        FreeLibrary(library);
        throw std::runtime_error("Vulkan could not be loaded (" + name + " has no vkGetInstanceProcAddr)");
    }
    return entry;
}

} // namespace dm::game
