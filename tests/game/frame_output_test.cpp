// Frames on their way to the display: the --verify check, the frame limit,
// the window's keys (quit, full screen, the F1 overlay), the gamepad and the
// pacing.
#include "dreamcast/pvr/scene.hpp"
#include "game/fault.hpp"
#include "game/frame_output.hpp"
#include "game/overlay.hpp"

#include "tests/support/game/fakes.hpp"

#include <gtest/gtest.h>

namespace dm::game {
namespace {

using test::FakeDisplay;
using test::FakeDisplayLog;
using test::FakeGamepads;
using test::FakeGamepadsLog;

// Drives FrameOutput with a fake display and fake gamepads, then checks what reached their logs,
// the player's input and the frame count. A test sets up options, window events or pad readings
// first and calls present(), presentScene() or a poll, because the FrameOutput is built on first
// use and the fakes hand over what was queued before the call. The input and stats objects are
// shared with it, so their state shows the effect of keys and pads. The overlay tests at the end
// draw straight into pixel vectors, and the pacer test measures real time.
class FrameOutputTest : public ::testing::Test {
protected:
    // Construction waits for the first call, so a test must change options before it calls
    // frames() or present(). Later calls return the same object, so the frame count and the reason
    // for ending carry on through the test.
    FrameOutput& frames() {
        if (!frames_) {
            frames_ = std::make_unique<FrameOutput>(options, FakeDisplay::factory(display), input, stats,
                                                    FakeGamepads::factory(pads));
        }
        return *frames_;
    }
    // Passes the eight 16-bit pixels as bytes, as a picture 4 wide and 2 high. The result is the
    // number of the frame just shown: 1 for the first call, 2 for the second.
    std::uint32_t present() {
        return frames().present(reinterpret_cast<const std::uint8_t*>(pixels.data()), 4, 2);
    }

    // The order matters: the first pixel is black and the second white, and the failing verify
    // test relies on both.
    std::vector<std::uint16_t> pixels = {0x0000, 0xFFFF, 0xF800, 0x07E0, 0x001F, 0x8410, 0x0821, 0x1234};
    FakeDisplayLog display;
    FakeGamepadsLog pads;
    // The values follow the member order of FrameOptions. The last one is the overlay's text,
    // which later tests expect to find as HELLO.
    FrameOptions options{{}, false, true, 0, {"HELLO"}};
    PlayerInput input{defaultControls()};
    FrameStats stats;
    // Declared last so that it is destroyed first, while the input, the stats and the fakes' logs
    // it was given still exist.
    std::unique_ptr<FrameOutput> frames_;
};

TEST_F(FrameOutputTest, TheDisplayOpensAtTheFirstFrameWithTheSettings) {
    options.display.scale = 3;
    options.display.fullScreen = true;
    frames();
    // Building the FrameOutput opens no window. The first present() does, and the second must
    // reuse it, so the count stays at 1.
    EXPECT_EQ(display.opened, 0);
    EXPECT_EQ(present(), 1u);
    EXPECT_EQ(present(), 2u);
    EXPECT_EQ(display.opened, 1);
    EXPECT_EQ(display.options.scale, 3);
    EXPECT_TRUE(display.options.fullScreen);
    EXPECT_FALSE(display.options.offScreen);
    EXPECT_EQ(display.frames.back(), pixels);
    EXPECT_EQ(frames().ended(), FrameEnd::None);
    EXPECT_EQ(stats.frames(), 2u);
}

TEST_F(FrameOutputTest, VerifyChecksTheFirstFrameOffScreenAndEnds) {
    options.verify = true;
    testing::internal::CaptureStdout();
    EXPECT_EQ(present(), 1u);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("verify ok"), std::string::npos);
    EXPECT_TRUE(display.options.offScreen);
    EXPECT_EQ(frames().ended(), FrameEnd::Verified);
}

TEST_F(FrameOutputTest, VerifyFailsWhenThePixelsDidNotArrive) {
    options.verify = true;
    // Eight black pixels come back. Pixel (0, 0) was black anyway and matches, so the first
    // difference is the white pixel at (1, 0), the one the message names.
    display.readBack = std::vector<std::uint32_t>(8, 0);
    try {
        present();
        FAIL() << "no fault";
    } catch (const GameFault& e) {
        EXPECT_EQ(std::string(e.what()), "verify failed: the first frame did not arrive: pixel (1, 0) read back as "
                                         "#000000 instead of #FFFFFF");
    }
    // Three values cannot cover a frame of eight pixels, so a read-back of the wrong size must be
    // a fault too.
    display.readBack = std::vector<std::uint32_t>(3, 0);
    EXPECT_THROW(present(), GameFault);
}

TEST_F(FrameOutputTest, TheFrameLimitEndsTheGame) {
    // The frame that reaches the limit is still shown: with a limit of 2 the first leaves the game
    // running and the second ends it.
    options.frameLimit = 2;
    present();
    EXPECT_EQ(frames().ended(), FrameEnd::None);
    present();
    EXPECT_EQ(frames().ended(), FrameEnd::FrameLimit);
}

TEST_F(FrameOutputTest, EscapeAndClosingTheWindowQuit) {
    present();
    display.events.push_back({{"Escape", true}});
    frames().pollEvents();
    EXPECT_EQ(frames().ended(), FrameEnd::Quit);

    // The first FrameOutput has already ended with Quit, so closing the window needs a second one
    // with its own log and input to prove anything.
    FakeDisplayLog other;
    PlayerInput otherInput{defaultControls()};
    FrameOutput closing(options, FakeDisplay::factory(other), otherInput, stats);
    closing.present(reinterpret_cast<const std::uint8_t*>(pixels.data()), 4, 2);
    other.closeOnPoll = true;
    closing.pollEvents();
    EXPECT_EQ(closing.ended(), FrameEnd::Quit);
}

TEST_F(FrameOutputTest, AltEnterTogglesFullScreenWithoutPressingStart) {
    present();
    // The third value marks Alt as held. Enter alone is bound to start by default, so the button
    // word must stay 0 when the combination is taken as a window command.
    display.events.push_back({{"Enter", true, true}});
    frames().pollEvents();
    EXPECT_TRUE(display.fullScreen);
    EXPECT_EQ(input.buttons(), 0u);
    display.events.push_back({{"Enter", true, true}});
    frames().pollEvents();
    EXPECT_FALSE(display.fullScreen);
}

TEST_F(FrameOutputTest, F1ShowsTheOverlayAndHoldsTheGamesKeys) {
    present();
    // The four events are handled in order within one poll. Releasing F1 must not close the
    // overlay again, otherwise X would reach the game.
    display.events.push_back({{"Z", true}, {"F1", true}, {"F1", false}, {"X", true}});
    frames().pollEvents();
    EXPECT_EQ(input.buttons(), 0u); // Z let go when the overlay opened, X kept from the game
    present();
    EXPECT_NE(display.frames.back(), pixels);
    // The overlay has to be drawn on a copy: the caller's pixels are the game's own and must come
    // through unchanged.
    EXPECT_EQ(pixels, (std::vector<std::uint16_t>{0x0000, 0xFFFF, 0xF800, 0x07E0, 0x001F, 0x8410, 0x0821, 0x1234}));
    display.events.push_back({{"F1", true}});
    frames().pollEvents();
    present();
    EXPECT_EQ(display.frames.back(), pixels);
}

TEST_F(FrameOutputTest, ThePadIsReadOnceAFrameAndReachesTheInput) {
    frames();
    EXPECT_EQ(pads.opened, 0);
    pads.reading = padFromXInput(0x0010, 32767, 0); // Start, stick right
    present();
    EXPECT_EQ(pads.opened, 1);
    EXPECT_EQ(pads.polls, 1);
    // Start is bit 0, and the stick pushed fully right, 32767, appears as 0x7F in bits 16 to 23.
    EXPECT_EQ(input.buttons(), 0x007F0001u);
    frames().pollEvents(); // the input call's poll takes window events only
    EXPECT_EQ(pads.polls, 1);
    pads.reading = {};
    // The second pad must not leak into the first player's button word, which drops to 0 here. Its
    // reading is kept apart, as secondPadState().
    pads.second = padFromXInput(0x1000, 0, 0); // A, on the second pad only
    present();
    EXPECT_EQ(input.buttons(), 0u);
    EXPECT_EQ(input.secondPadState(), pads.second);
    EXPECT_EQ(frames().ended(), FrameEnd::None);
}

TEST_F(FrameOutputTest, AFrameWithoutAPictureReadsThePadToo) {
    present();
    EXPECT_EQ(pads.polls, 1);
    pads.reading = padFromXInput(0x0010, 0, 0); // Start
    // pollInput() reads the pad without showing anything, so the poll count rises to 2 while the
    // display still holds one frame.
    frames().pollInput();
    EXPECT_EQ(pads.polls, 2);
    EXPECT_EQ(input.buttons(), 0x00000001u);
    EXPECT_EQ(display.frames.size(), 1u);
}

TEST_F(FrameOutputTest, VerifyOpensNoPad) {
    options.verify = true;
    testing::internal::CaptureStdout();
    present();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(pads.opened, 0);
}

TEST_F(FrameOutputTest, TheOverlayHoldsThePadAndNamesIt) {
    pads.name = "Test Pad";
    pads.reading = padFromXInput(0x1000, 0, 0); // A
    present();
    EXPECT_EQ(input.buttons(), 1u << 1);
    // No pollEvents() call is needed: present() handles waiting window events itself. The fake pad
    // still reports A, so the 0 that follows comes from the overlay holding it back.
    display.events.push_back({{"F1", true}});
    present();
    EXPECT_EQ(input.buttons(), 0u);
    // The overlay as shown: the options' lines with the pad's line after the title.
    const std::vector<std::uint16_t> black(160 * 40, 0);
    // The 4 by 2 picture is too small to show the text. The longer line has 18 letters and needs 8
    // + 6 * 18 = 116 pixels, which fits in 160.
    frames().present(reinterpret_cast<const std::uint8_t*>(black.data()), 160, 40);
    std::vector<std::uint16_t> expected = black;
    drawOverlay(expected, 160, 40, {"HELLO", "CONTROLE: Test Pad"});
    EXPECT_EQ(display.frames.back(), expected);
}

TEST_F(FrameOutputTest, AScenesPictureIsShownUnderTheOverlayWithinTheLargestFrame) {
    const dreamcast::Scene scene;
    EXPECT_TRUE(frames().presentScene(scene, 2));
    // With the overlay closed the device shows the scene directly, so no pixel frame passes
    // through the display.
    EXPECT_EQ(display.scenesShown, 1);
    EXPECT_TRUE(display.frames.empty());
    // The device's picture at 2x: white, with one red pixel at (2, 2),
    // which the halving keeps at (1, 1).
    display.sceneWidth = 1280;
    display.sceneHeight = 960;
    display.readBack.assign(1280u * 960u, 0x00FFFFFFu);
    // Row 2, column 2 of the 1280-wide picture. The read-back holds red, green and blue in one
    // byte each, while the shown frame uses 16-bit pixels.
    display.readBack[2 * 1280 + 2] = 0x00FF0000u;
    display.events.push_back({{"F1", true}});
    frames().pollEvents();
    EXPECT_TRUE(frames().presentScene(scene, 2));
    // With the overlay open the scene is drawn and read back but not shown by the device, so the
    // drawn count rises and the shown count stays at 1.
    EXPECT_EQ(display.scenesShown, 1);
    EXPECT_EQ(display.scenesDrawn, 1);
    ASSERT_EQ(display.frames.size(), 1u);
    EXPECT_EQ(display.width, 640);
    EXPECT_EQ(display.height, 480);
    std::vector<std::uint16_t> expected(640u * 480u, 0xFFFF);
    // Pure red shows that one pixel of each 2 by 2 block is kept. Averaging it with its three
    // white neighbours would give pink.
    expected[1 * 640 + 1] = 0xF800;
    drawOverlay(expected, 640, 480, withPadLine({"HELLO"}, ""));
    EXPECT_EQ(display.frames.back(), expected);
    // Closed again: the device shows its own picture.
    display.events.push_back({{"F1", true}});
    frames().pollEvents();
    EXPECT_TRUE(frames().presentScene(scene, 2));
    EXPECT_EQ(display.scenesShown, 2);
    EXPECT_EQ(display.frames.size(), 1u);
}

TEST_F(FrameOutputTest, APadButtonBoundToQuitEndsTheGameWhenPressed) {
    std::vector<std::string> problems;
    // Assigning into the fixture's input replaces the bindings before present() builds the
    // FrameOutput. The mask 0x0020 below is XInput's Back button.
    input = PlayerInput{parseControls("controle_sair = Back\n", problems)};
    pads.reading = padFromXInput(0x0020, 0, 0);
    present();
    EXPECT_EQ(frames().ended(), FrameEnd::Quit);
}

TEST(OverlayTest, DrawsTextInsideTheFrame) {
    std::vector<std::uint16_t> frame(64 * 24, 0x1234);
    drawOverlay(frame, 64, 24, {"A1", "?"});
    // The box is as wide as the longest line: 8 + 6 * 2 = 20 pixels for A1. The other 1536 - 480 =
    // 1056 pixels must keep their value.
    EXPECT_EQ(std::count(frame.begin(), frame.end(), 0x1234), 64 * 24 - 20 * 24 + 0); // box: 20 wide, 24 high
    EXPECT_EQ(frame[4 * 64 + 6], 0xFFFFu); // the top of the A
    EXPECT_EQ(frame[4 * 64 + 4], 0x0841u); // box beside it
    std::vector<std::uint16_t> tiny(2 * 2, 0);
    drawOverlay(tiny, 2, 2, {"A LONG LINE THAT DOES NOT FIT"}); // clipped, no overrun
    EXPECT_EQ(tiny.size(), 4u);
}

TEST(OverlayTest, ListsEveryActionAndTheSettings) {
    const auto lines = overlayText(defaultControls(), Settings{});
    EXPECT_EQ(lines.size(), 1 + kActionCount + 4);
    EXPECT_EQ(lines[1], "start: Enter / Start");
    EXPECT_EQ(lines[9], "direcional_direita: L / Right");
    EXPECT_EQ(lines[kActionCount], "sair: Escape");
    EXPECT_EQ(lines[kActionCount + 2], "ESCALA 2, TELA CHEIA NAO, VOLUME 100, ZONA MORTA 25");
    EXPECT_EQ(lines[kActionCount + 3], "RENDERIZACAO SOFTWARE, SEGUNDO CONTROLE NAO");
    Settings console;
    console.gpuRender = true;
    console.internalScale = 3;
    console.secondController = true;
    EXPECT_EQ(overlayText(defaultControls(), console)[kActionCount + 3], "RENDERIZACAO GPU 3X, SEGUNDO CONTROLE SIM");
    // Every line fits a 320-pixel frame (6 pixels a letter, 4 of margin each side).
    for (const std::string& line : withPadLine(lines, std::string(60, 'W'))) EXPECT_LE(8 + 6 * line.size(), 320u) << line;
}

TEST(OverlayTest, NamesThePadInUseAfterTheTitle) {
    const std::vector<std::string> lines = {"TITLE", "start: Enter"};
    EXPECT_EQ(withPadLine(lines, "Xbox 360 Controller"),
              (std::vector<std::string>{"TITLE", "CONTROLE: Xbox 360 Controller", "start: Enter"}));
    EXPECT_EQ(withPadLine(lines, "")[1], "CONTROLE: NENHUM (TECLADO)");
    // A long name is cut to 37 letters and three dots. With the ten letters of the label that
    // makes 50, or 8 + 6 * 50 = 308 pixels, still inside a 320-pixel frame.
    EXPECT_EQ(withPadLine(lines, std::string(50, 'x'))[1], "CONTROLE: " + std::string(37, 'x') + "...");
}

TEST(FramePacerTest, WaitsForTheTick) {
    FramePacer pacer;
    const auto start = FramePacer::Clock::now();
    for (int i = 0; i < 3; ++i) pacer.waitForTick();
    // Just a lower bound is checked, since a busy machine may wake late. The millisecond of slack
    // leaves room for the pacer being built before start is read.
    EXPECT_GE(FramePacer::Clock::now() - start, 3 * FramePacer::kTick - std::chrono::milliseconds(1));
}

} // namespace
} // namespace dm::game
