// --input scripts: "FRAME ACTION..." lines, each holding its actions until
// the next; bad lines named by number; and the controller the held actions
// (or the player's keys) give the console.
#include "game/console_controller.hpp"
#include "game/fault.hpp"
#include "game/input_script.hpp"
#include "game/options.hpp"

#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

namespace dm::game {
namespace {

using dreamcast::ControllerState;

// Checks the path from a script's text to the console's controller. Parsing turns each line into a
// step, a frame number with the actions held from then on, and heldAt() finds the step in force at
// a frame. Loading from a file adds the file's name to the parser's message and throws it as a
// GameFault. The last tests feed held actions, or a PlayerInput with keys and pads, to the
// functions that build a ControllerState. Most tests run over tables whose rows carry the input
// and the expected result.
struct GoodCase {
    const char* what;
    const char* text;
    std::vector<InputScript::Step> steps;
};

// Compares frame and actions step by step. The order of the held actions counts, and the size
// check first keeps the index within both lists.
bool sameSteps(const std::vector<InputScript::Step>& a, const std::vector<InputScript::Step>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].frame != b[i].frame || a[i].held != b[i].held) return false;
    }
    return true;
}

TEST(InputScriptTest, GoodScriptsGiveTheirSteps) {
    // A line with a frame and no action is a step that lets everything go, as 110 does here. A
    // name repeated on one line is held once, so "3 a a" gives a single A, but two lines for frame
    // 3 stay two steps in their order.
    const GoodCase cases[] = {
        {"empty", "", {}},
        {"comments and blank lines", "# nothing\n\n   \t\n", {}},
        {"one press and its release", "100 start\n110\n", {{100, {Action::Start}}, {110, {}}}},
        {"several actions, a comment after", "5 a b  gatilho_direito # three\n",
         {{5, {Action::A, Action::B, Action::RightTrigger}}}},
        {"every controller action", "0 direcional_cima direcional_baixo direcional_esquerda direcional_direita "
                                    "analogico_cima analogico_baixo analogico_esquerda analogico_direita x y "
                                    "gatilho_esquerdo",
         {{0,
           {Action::PadUp, Action::PadDown, Action::PadLeft, Action::PadRight, Action::StickUp, Action::StickDown,
            Action::StickLeft, Action::StickRight, Action::X, Action::Y, Action::LeftTrigger}}}},
        {"carriage returns, a repeated name, the same frame twice", "3 a a\r\n3 b\r\n",
         {{3, {Action::A}}, {3, {Action::B}}}},
    };
    for (const GoodCase& c : cases) {
        std::string error;
        const std::optional<InputScript> script = InputScript::parse(c.text, error);
        // An assertion that stops the test, because the next line dereferences the result.
        ASSERT_TRUE(script) << c.what << ": " << error;
        EXPECT_TRUE(sameSteps(script->steps(), c.steps)) << c.what;
    }
}

TEST(InputScriptTest, TheFirstBadLineIsNamedWithWhatIsWrong) {
    const std::pair<const char*, const char*> cases[] = {
        {"start\n", "line 1: \"start\" is not a frame number"},
        {"# fine\n10 start\n-1 a\n", "line 3: \"-1\" is not a frame number"},
        {"10x a\n", "line 1: \"10x\" is not a frame number"},
        {"99999999999999999999999 a\n", "line 1: \"99999999999999999999999\" is not a frame number"},
        {"10 a\n5 b\n", "line 2: frame 5 comes after frame 10"},
        {"1 jump\n", "line 1: unknown action \"jump\""},
        {"1 Start\n", "line 1: unknown action \"Start\""},
        {"1 sair\n", "line 1: unknown action \"sair\""},
        {"1 a\n2 \x01\n", "line 2: a byte that is not text"},
        {"1 a\r\r\n", "line 1: a byte that is not text"},
    };
    for (const auto& [text, message] : cases) {
        std::string error;
        EXPECT_FALSE(InputScript::parse(text, error)) << text;
        EXPECT_EQ(error, message) << text;
    }
}

TEST(InputScriptTest, EachStepHoldsUntilTheNext) {
    std::string error;
    const std::optional<InputScript> script = InputScript::parse("10 start\n20 a b\n30\n", error);
    ASSERT_TRUE(script);
    // Nothing is held before the first step. Frame 20 replaces start with A and B, it does not add
    // to it, and the empty step at 30 stays in force however far the game runs.
    const std::pair<std::uint64_t, std::vector<Action>> cases[] = {
        {0, {}}, {9, {}}, {10, {Action::Start}}, {19, {Action::Start}}, {20, {Action::A, Action::B}},
        {29, {Action::A, Action::B}}, {30, {}}, {1000000, {}},
    };
    for (const auto& [frame, held] : cases) EXPECT_EQ(script->heldAt(frame), held) << "frame " << frame;
}

TEST(InputScriptTest, AFileThatCannotBeReadEndsTheGameWithOneLine) {
    dm::testing::TempFolder folder;
    dm::testing::writeFile(folder / "good.txt", "4 start\n");
    EXPECT_EQ(InputScript::load(folder / "good.txt").steps().size(), 1u);
    dm::testing::writeFile(folder / "bad.txt", "4 start\n2 a\n");
    // A parse error carries the file name and line number. A missing file and a folder given as
    // the file share one message.
    const std::pair<std::filesystem::path, std::string> cases[] = {
        {folder / "bad.txt", "bad.txt line 2: frame 2 comes after frame 4"},
        {folder / "none.txt", "cannot read the input script"},
        {folder.path(), "cannot read the input script"},
    };
    for (const auto& [file, message] : cases) {
        try {
            InputScript::load(file);
            // Reached when load() did not throw. The failure is recorded without leaving the loop,
            // so the remaining files are still tried.
            ADD_FAILURE() << file << " was read";
        } catch (const GameFault& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(message), std::string::npos) << what;
            EXPECT_EQ(what.find('\n'), std::string::npos) << what;
        }
    }
}

TEST(InputScriptTest, TheCommandLineNamesTheScript) {
    std::string error;
    const std::optional<Options> options = parseOptions({"--deterministic", "--input", "steps.txt"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->input, "steps.txt");
    EXPECT_TRUE(parseOptions({}, error)->input.empty());
    // A missing name and an empty one are refused with the same message. An empty input in the
    // parsed options therefore means that no script was asked for.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--input"}, {"--input", ""}}) {
        EXPECT_FALSE(parseOptions(bad, error));
        EXPECT_EQ(error, "--input needs a file name");
    }
}

struct ControllerCase {
    const char* what;
    std::vector<Action> held;
    // The values run in the order buttons, left trigger, right trigger, stick X, stick Y. Those a
    // row leaves out keep their resting values, which for the stick is the centre, 0x80.
    ControllerState state;
};

TEST(ConsoleControllerTest, HeldActionsBecomeTheControllersButtonsTriggersAndStick) {
    // Triggers are either 0 or fully pressed, 0xFF. On the stick 0x01 is left or up and 0xFF is
    // right or down, so right and up gives 0xFF, 0x01. Left and right together return X to 0x80
    // while down still moves Y.
    const ControllerCase cases[] = {
        {"nothing", {}, {}},
        {"face buttons and START", {Action::Start, Action::A, Action::B, Action::X, Action::Y},
         {ControllerState::kStart | ControllerState::kA | ControllerState::kB | ControllerState::kX | ControllerState::kY}},
        {"the pad", {Action::PadUp, Action::PadLeft}, {ControllerState::kUp | ControllerState::kLeft}},
        {"the pad's other corner", {Action::PadDown, Action::PadRight}, {ControllerState::kDown | ControllerState::kRight}},
        {"triggers", {Action::LeftTrigger, Action::RightTrigger}, {0, 0xFF, 0xFF}},
        {"stick right and up", {Action::StickRight, Action::StickUp}, {0, 0, 0, 0xFF, 0x01}},
        {"opposite directions cancel", {Action::StickLeft, Action::StickRight, Action::StickDown}, {0, 0, 0, 0x80, 0xFF}},
    };
    for (const ControllerCase& c : cases) EXPECT_EQ(controllerState(c.held), c.state) << c.what;
}

TEST(ConsoleControllerTest, ThePlayersKeysAndGamepadReachTheController) {
    PlayerInput input(defaultControls());
    input.key({"Enter", true});
    input.key({"Q", true});
    input.key({"Left", true});
    PadState pad;
    // Keys and pad add up in one state: Enter gives START and the pad's Up joins it, while Q pulls
    // the left trigger and RB the right.
    pad.buttons = padBit(PadButton::RB) | padBit(PadButton::Up);
    input.pad(pad);
    const ControllerState state = controllerState(input);
    EXPECT_EQ(state.buttons, ControllerState::kStart | ControllerState::kUp);
    EXPECT_EQ(state.leftTrigger, 0xFF);
    EXPECT_EQ(state.rightTrigger, 0xFF);
    EXPECT_EQ(state.stickX, 0x01);
    EXPECT_EQ(state.stickY, 0x80);
    // Letting go must clear the pad's last reading as well as the keys, or the state would not
    // return to its resting values.
    input.releaseAll();
    EXPECT_EQ(controllerState(input), ControllerState{});
}

TEST(ConsoleControllerTest, TheSecondControllerTakesTheSecondPadAlone) {
    PlayerInput input(defaultControls());
    input.key({"Enter", true}); // the keyboard plays the first controller only
    PadState first;
    first.buttons = padBit(PadButton::A);
    input.pad(first);
    PadState second;
    second.buttons = padBit(PadButton::B) | padBit(PadButton::LB);
    // The lowest 16-bit value comes out as 0x01, the same as a held left direction, and not as 0.
    second.stickX = -32768;
    input.secondPad(second);
    const ControllerState state = secondControllerState(input);
    EXPECT_EQ(state.buttons, ControllerState::kB);
    EXPECT_EQ(state.leftTrigger, 0xFF);
    EXPECT_EQ(state.rightTrigger, 0);
    EXPECT_EQ(state.stickX, 0x01);
    EXPECT_EQ(state.stickY, 0x80);
    // The first controller must show Enter and its own pad's A, without the B of the second pad.
    EXPECT_EQ(controllerState(input).buttons, ControllerState::kStart | ControllerState::kA);
    input.releaseAll();
    EXPECT_EQ(secondControllerState(input), ControllerState{});
}

} // namespace
} // namespace dm::game
