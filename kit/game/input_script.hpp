#pragma once
// --input FILE: the controller's input read from a file instead of the keys
// and gamepads. Each line is "FRAME ACTION...": from that vblank on
// (counted from the start) the actions named are held, until the next
// line. A frame with no action lets go of everything. '#' starts a comment;
// frames never go backwards. The actions are those of controles.txt that
// the controller has (every one but "sair").
#include "game/controls.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dm::game {

class InputScript {
public:
    struct Step {
        std::uint64_t frame = 0;
        std::vector<Action> held;
    };

    /// The script in `text`, or nullopt with `error` set to "line N: what
    /// is wrong" for the first line that cannot be read.
    static std::optional<InputScript> parse(std::string_view text, std::string& error);
    /// The script in `file`; throws GameFault, one line naming the file, its
    /// line and the fault, when it cannot be read.
    static InputScript load(const std::filesystem::path& file);

    /// What is held at vblank `frame`: the last step at or before it.
    const std::vector<Action>& heldAt(std::uint64_t frame) const;
    const std::vector<Step>& steps() const { return steps_; }

private:
    std::vector<Step> steps_;
};

} // namespace dm::game
