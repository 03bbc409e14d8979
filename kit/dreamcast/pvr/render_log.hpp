#pragma once
// What a render found wrong in the guest's data, told once per kind: a
// program that builds a bad list does it every frame, and one line says
// enough.
#include <cstdint>
#include <functional>
#include <string>

namespace dm::dreamcast {

enum class RenderFault : unsigned {
    ListNeverEnds,      ///< an object list longer than any real one (a link loop)
    ParamPastVram,      ///< a parameter or list address past the end of video RAM
    ShortVertex,        ///< a skip too small for the attributes the ISP word asks for
    ReservedEntry,      ///< an object list entry of the reserved kind
    RegionArrayTooLong, ///< a region array without a last region
    TooManyFragments,   ///< more translucent layers in a tile than the sorter holds
    ReservedPacking,    ///< FB_W_CTRL's reserved packing mode
    OddScale,           ///< a vertical scale factor other than 1 or 1/2
    TexturePastVram,    ///< a texture that runs past the end of video RAM
};

class RenderLog {
public:
    explicit RenderLog(std::function<void(const std::string&)> log) : log_(std::move(log)) {}

    void once(RenderFault fault, const std::string& line) {
        const std::uint32_t bit = 1u << static_cast<unsigned>(fault);
        if (told_ & bit) return;
        told_ |= bit;
        if (log_) log_("pvr render: " + line);
    }
    bool told(RenderFault fault) const { return (told_ >> static_cast<unsigned>(fault)) & 1u; }

private:
    std::function<void(const std::string&)> log_;
    std::uint32_t told_ = 0;
};

} // namespace dm::dreamcast
