// The gamepad's reading in the input word: XInput's buttons and stick as the
// Windows build reads them, the stick's dead zone and scaling, the keyboard
// and the pad together, and the pad's lines in controles.txt.
#include "game/controls.hpp"
#include "game/pad_input.hpp"
#include "game/player_input.hpp"

#include <gtest/gtest.h>

namespace dm::game {
namespace {

constexpr std::uint32_t stick(int x, int y) {
    return std::uint32_t{static_cast<std::uint8_t>(x)} << 16 | std::uint32_t{static_cast<std::uint8_t>(y)} << 24;
}

TEST(PadInputTest, XInputReadingsThroughTheDefaultControls) {
    struct Case {
        std::uint16_t buttons;
        std::int16_t x, y;
        std::uint32_t word;
    };
    const Case cases[] = {
        {0x0000, 0, 0, 0u},
        {0x0010, 0, 0, 1u << 0},                 // Start
        {0x1000, 0, 0, 1u << 1},                 // A
        {0x2000, 0, 0, 1u << 2},                 // B
        {0x4000, 0, 0, 1u << 3},                 // X
        {0x8000, 0, 0, 1u << 4},                 // Y
        {0x0001, 0, 0, 1u << 5},                 // directional pad up
        {0x0002, 0, 0, 1u << 6},                 // down
        {0x0004, 0, 0, 1u << 7},                 // left
        {0x0008, 0, 0, 1u << 8},                 // right
        {0x0020 | 0x0100 | 0x0200 | 0x0040 | 0x0080, 0, 0, 0u}, // Back, shoulders, sticks pressed: unbound
        {0xF01F, 0, 0, 0x1FFu},                  // everything bound at once
        {0, 32767, 0, stick(127, 0)},            // stick right to the end
        {0, -32768, 0, stick(-127, 0)},          // left: the end is one step further
        {0, 0, 32767, stick(0, -127)},           // XInput's up is the word's negative y
        {0, 0, -32768, stick(0, 127)},           // and its down, the word's positive y
        {0, 8000, -8000, 0u},                    // inside the 25 % dead zone
        {0x0010, 20000, 20000, 1u | stick(61, -61)},
    };
    const Controls controls = defaultControls();
    for (const Case& c : cases) {
        EXPECT_EQ(padWord(controls, padFromXInput(c.buttons, c.x, c.y), kDefaultDeadZone), c.word)
            << std::hex << "buttons 0x" << c.buttons << std::dec << " stick " << c.x << "," << c.y;
    }
}

TEST(PadInputTest, TheStickScalesFromTheDeadZonesEdgeToFullDeflection) {
    struct Case {
        std::int16_t axis;
        int deadZone;
        int byte;
    };
    const Case cases[] = {
        {0, 0, 0},          {258, 0, 1},          {32767, 0, 127},      {-32768, 0, -127},
        {16384, 0, 64},     {8191, 25, 0},        {8192, 25, 0},        {8300, 25, 1},
        {-8300, 25, -1},    {20479, 25, 64},      {32767, 25, 127},     {-32767, 25, -127},
        {29490, 90, 0},     {32767, 90, 127},     {32767, 100, 127},    {16000, -5, 62},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stickByte(c.axis, c.deadZone), c.byte) << c.axis << " with dead zone " << c.deadZone;
    }
}

TEST(PadInputTest, KeyboardAndPadTogether) {
    PlayerInput input{defaultControls(), kDefaultDeadZone};
    input.key({"Enter", true});
    input.pad(padFromXInput(0x1000, 0, 0)); // A on the pad
    EXPECT_EQ(input.buttons(), 0x3u);
    input.key({"Z", true}); // A on both: still one bit
    EXPECT_EQ(input.buttons(), 0x3u);

    input.newFrame();
    input.key({"Enter", false});
    input.key({"Z", false});
    input.key({"Right", true}); // full right from the keyboard, the pad's stick left: they cancel
    input.pad(padFromXInput(0, -32768, 0));
    EXPECT_EQ(input.buttons(), 0u);
    input.pad(padFromXInput(0, 32767, 32767)); // both right: no more than full deflection
    EXPECT_EQ(input.buttons(), stick(127, -127));

    input.releaseAll();
    EXPECT_EQ(input.buttons(), 0u);
}

TEST(PadInputTest, TheStickInTheWordsTogether) {
    EXPECT_EQ(combineWords(stick(100, -100) | 1u, stick(100, -100) | 2u), stick(127, -127) | 3u);
    EXPECT_EQ(combineWords(stick(-40, 10), stick(30, 0)), stick(-10, 10));
}

TEST(PadInputTest, ControlesTxtRemapsAndUnbindsTheButtons) {
    std::vector<std::string> problems;
    const Controls c = parseControls("controle_a = RB, lb\n"
                                     "CONTROLE_START =\n"
                                     "controle_sair = Back\n"
                                     "controle_analogico_direita = Right\n"
                                     "controle_b = Turbo\n"
                                     "controle_pular = A\n",
                                     problems);
    const auto word = [&](std::uint16_t xinputButtons) { return padWord(c, padFromXInput(xinputButtons, 0, 0), 25); };
    EXPECT_EQ(word(0x0200), 1u << 1);          // RB is A now
    EXPECT_EQ(word(0x0100), 1u << 1);          // and so is LB
    EXPECT_EQ(word(0x1000), 0u);               // the pad's A is bound to nothing
    EXPECT_EQ(word(0x0010), 0u);               // Start unbound
    EXPECT_EQ(word(0x2000), 0u);               // b lost its only button to a bad name
    EXPECT_EQ(word(0x0008), stick(127, 0) | 1u << 8); // right: the directional pad and the stick
    EXPECT_TRUE(isPadHeld(c, Action::Quit, padFromXInput(0x0020, 0, 0)));
    EXPECT_EQ(c.keys, defaultControls().keys); // the keys keep their defaults
    EXPECT_EQ(problems, (std::vector<std::string>{"controles.txt line 5: unknown button \"Turbo\", ignored",
                                                  "controles.txt line 6: unknown action \"controle_pular\", ignored"}));
}

TEST(PadInputTest, TheDefaultFileBindsThePad) {
    std::vector<std::string> problems;
    const Controls c = parseControls(defaultControlsText(), problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(c.padButtons, defaultControls().padButtons);
    EXPECT_NE(defaultControlsText().find("controle_start = Start\n"), std::string::npos);
    EXPECT_NE(defaultControlsText().find("controle_sair =\n"), std::string::npos);
    // A file from before the pad's lines existed binds the pad by default.
    const Controls old = parseControls("start = Enter\na = Z\n", problems);
    EXPECT_EQ(old.padButtons, defaultControls().padButtons);
}

} // namespace
} // namespace dm::game
