#include "dreamcast/holly/maple_controller.hpp"

namespace dm::dreamcast {
namespace {

/// A standard controller's buttons and axes, as its function data says:
/// B, A, START and the pad (bits 31-25), Y and X (17-18), the triggers and
/// the stick's two axes (8-11); no C, Z, D, second pad or second stick.
constexpr std::uint32_t kStandardLayout = 0xFE060F00u;

constexpr MapleDeviceInfo kInfo{
    maple::kController,
    {kStandardLayout, 0, 0},
    0xFF,
    0,
    "Dreamcast Controller",
    "Produced By or Under License From SEGA ENTERPRISES,LTD.",
    0x01AE, // 43.0 mA standing by
    0x01F4, // 50.0 mA at most
    "Version 1.010,1998/09/28,315-6211-AB   ,Analog Module : The 4th Edition.5/8  +DF",
};

} // namespace

std::uint32_t MapleController::buttonWord(const ControllerState& state) {
    return (~std::uint32_t{state.buttons} & 0xFFFFu) | std::uint32_t{state.rightTrigger} << 16 |
           std::uint32_t{state.leftTrigger} << 24;
}

std::uint32_t MapleController::stickWord(const ControllerState& state) {
    // The second stick's bytes rest at the centre: this controller has none.
    return std::uint32_t{state.stickX} | std::uint32_t{state.stickY} << 8 | std::uint32_t{ControllerState::kCentre} << 16 |
           std::uint32_t{ControllerState::kCentre} << 24;
}

MapleFrame MapleController::answer(const MapleFrame& command) {
    switch (command.command) {
    case maple::kDeviceInfo: return reply(maple::kDeviceInfoAnswer, kInfo.words(false));
    case maple::kExtendedInfo: return reply(maple::kExtendedInfoAnswer, kInfo.words(true));
    case maple::kReset:
    case maple::kShutdown: return reply(maple::kAcknowledge);
    case maple::kGetCondition: {
        if (command.payload.empty() || command.payload[0] != maple::kController) {
            return reply(maple::kFunctionUnsupported);
        }
        const ControllerState state = read_ ? read_() : ControllerState{};
        return reply(maple::kDataTransfer, {maple::kController, buttonWord(state), stickWord(state)});
    }
    case maple::kGetMediaInfo:
    case maple::kBlockRead:
    case maple::kBlockWrite:
    case maple::kCompleteWrite:
    case maple::kSetCondition: return reply(maple::kFunctionUnsupported);
    default: return reply(maple::kUnknownCommand);
    }
}

} // namespace dm::dreamcast
