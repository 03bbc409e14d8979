#pragma once
// The chip's renderer, in software: on a write to STARTRENDER it walks the
// region array tile by tile and, for each 32x32 tile, draws the background
// plane, the opaque and punch-through lists into a depth and tag buffer,
// applies the opaque modifier volumes, shades what is visible, draws the
// translucent list (sorted per pixel by depth, or in list order when
// pre-sorted) with its modifier volumes, and writes the tile out.
#include "dreamcast/pvr/render_registers.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace dm::dreamcast {

class VideoRam;

class Renderer {
public:
    /// `log` takes one line per kind of bad input the guest hands over.
    Renderer(VideoRam& vram, std::function<void(const std::string&)> log);
    ~Renderer();

    /// Draws the scene the registers name, now, as the chip does after STARTRENDER.
    void render(const RenderRegisters& registers);

    struct Counts {
        std::uint64_t tiles = 0;     ///< region array entries drawn
        std::uint64_t triangles = 0; ///< triangles set up (once per tile they are listed in)
    };
    /// What the last render drew.
    Counts counts() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace dm::dreamcast
