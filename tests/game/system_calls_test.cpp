// The ten system calls served on a real state and bus, with the platform
// layer stood in for: results, the registers they leave alone, and every
// bad input ending the game with a message naming the call and its pc.
#include "game/system_calls.hpp"

#include "game/fault.hpp"
#include "tests/support/game/fakes.hpp"
#include "tests/support/game/game_folder.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <cctype>
#include <set>
#include <variant>

namespace dm::game {
namespace {

using test::FakeAudio;
using test::FakeDisplay;
using test::FakeDisplayLog;

// The fault texts below spell this address out as 0x8C010100, so changing it means changing them
// as well.
constexpr std::uint32_t kPc = 0x8C010100u;
constexpr std::uint32_t kData = 0x8C100000u;   // where tests put arguments
constexpr std::uint32_t kBuffer = 0x8C200000u; // where calls write
// 1 << 24 is 16,777,216 bytes, exactly the size of the guest's RAM, so reading back a save made
// from all of RAM is not cut short.
constexpr std::size_t kWhole = std::size_t{1} << 24; // a capacity beyond any save here

// Flushes and rewinds first, because the calls write to this same stream. The result is everything
// written since the stream was created, not just the latest write.
std::string readAll(std::FILE* file) {
    std::fflush(file);
    std::rewind(file);
    std::string text;
    // The character is kept in an int so that a byte of 0xFF, which the RAM pattern does contain,
    // is not mistaken for EOF.
    for (int c; (c = std::fgetc(file)) != EOF;) text.push_back(static_cast<char>(c));
    return text;
}

class SystemCallsTest : public ::testing::Test {
protected:
    SystemCallsTest() {
        // Each register gets its own value, 0x1000 to 0x100F, so that one overwritten or swapped
        // by a call shows up in the comparison.
        for (std::uint32_t i = 0; i < 16; ++i) s.r[i] = 0x1000 + i;
        s.set_t(true);
        s.pc = kPc;
    }

    FrameOutput& frames() {
        if (!frames_) frames_ = std::make_unique<FrameOutput>(frameOptions, FakeDisplay::factory(display), input, stats);
        return *frames_;
    }
    // The save store pointer is followed here, once. Pointing saveStore elsewhere after the first
    // call has no effect on the server already built.
    SystemCalls& calls() {
        if (!calls_) {
            calls_ = std::make_unique<SystemCalls>(
                GameServices{disc, *saveStore, frames(), input, audio, stats, out, err});
        }
        return *calls_;
    }

    // The length comes from the string, so NUL bytes inside it are copied too. Callers add the
    // terminator themselves, since a C++ string built from a plain literal stops at the first NUL.
    void put(std::uint32_t address, const std::string& bytes) { bus.copyIn(address, bytes.data(), bytes.size()); }
    // Keeps the low 24 bits as the offset into the 16 MiB of RAM: 0x8C200000 becomes 0x200000. The
    // range must lie within RAM, as it is not checked here.
    std::string peek(std::uint32_t address, std::size_t size) {
        return std::string(reinterpret_cast<const char*>(bus.ram() + (address & 0x00FFFFFFu)), size);
    }

    /// Makes the call and checks that only r0 changed and pc moved past the trapa.
    std::uint32_t call(std::uint32_t number, std::uint32_t r4 = 0, std::uint32_t r5 = 0, std::uint32_t r6 = 0,
                       std::uint32_t r7 = 0) {
        s.r[4] = r4, s.r[5] = r5, s.r[6] = r6, s.r[7] = r7;
        // The copy is taken after the arguments are loaded, so r4 to r7 are also required to come
        // back unchanged.
        const zr::sh4::Sh4State before = s;
        calls().serve(s, bus, number);
        // Starts at 1 because r0 carries the result.
        for (int i = 1; i < 16; ++i) EXPECT_EQ(s.r[i], before.r[i]) << "r" << i;
        EXPECT_EQ(s.sr, before.sr);
        EXPECT_EQ(s.pr, before.pr);
        // An SH-4 instruction is two bytes long, so the next one after the trapa is at kPc + 2.
        EXPECT_EQ(s.pc, kPc + 2);
        // Put back so that the next call in the same test starts from kPc again. A fault leaves
        // before this line, and tests that go on after one still expect kPc in the next message,
        // so serve must not move pc before it throws.
        s.pc = kPc;
        return s.r[0];
    }

    // Runs as the initialiser of the disc member, and so needs the folder member to exist already.
    // The files go under data/files, with their index beside that folder.
    DiscFiles makeDisc() {
        test::GameFolderSpec spec;
        spec.files = {{"1ST_READ.BIN", "boot"}, {"DATA/HELLO.TXT", "hello world"}, {"MODE.TXT", "x"}};
        test::makeGameFolder(folder.path(), spec);
        return DiscFiles(folder / "data" / "files", readDiscIndex(folder / "data" / "disc.index").files);
    }

    // Must stay ahead of disc, saves and folderSaves: members are initialised in the order of
    // declaration, and those three are built from this path.
    dm::testing::TempFolder folder;
    DiscFiles disc = makeDisc();
    MemorySaves saves{folder / "save"};
    FolderSaves folderSaves{folder / "save"};
    SaveStore* saveStore = &saves; ///< the store the calls use; set before the first call
    FakeDisplayLog display;
    FrameOptions frameOptions{{}, false, true, 0, {}};
    PlayerInput input{defaultControls()};
    FakeAudio audio;
    FrameStats stats;
    // Temporary files take the place of standard output and error, so a test can read back what
    // the guest wrote to each.
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    zr::sh4::Sh4State s;
    zr::sh4::Sh4Bus bus;
    // These two are declared last so that they are destroyed first, while the display, input,
    // audio and other services they were given still exist.
    std::unique_ptr<FrameOutput> frames_;
    std::unique_ptr<SystemCalls> calls_;

    ~SystemCallsTest() override {
        std::fclose(out);
        std::fclose(err);
    }
};

// Boot files carry these numbers and values in their code, and the ones on
// a disc are never rebuilt: guest/contract.h may gain a call, never renumber
// or change one, though the runtime and the repository's own programs would
// follow it together.
TEST(GuestContract, NumbersAreTheOnesBootFilesUse) {
    // The used column holds literal numbers on purpose. Taking them from the header too would let
    // a renumbered call pass unnoticed.
    const struct {
        std::uint32_t header;
        std::uint32_t used;
        const char* name;
    } kCalls[] = {
        {KIT_CALL_EXIT, 0x20, "exit"},           {KIT_CALL_WRITE, 0x21, "write"},
        {KIT_CALL_FILE_SIZE, 0x22, "file size"}, {KIT_CALL_FILE_READ, 0x23, "file read"},
        {KIT_CALL_PRESENT, 0x24, "present"},     {KIT_CALL_INPUT, 0x25, "input"},
        {KIT_CALL_TICKS, 0x26, "ticks"},         {KIT_CALL_AUDIO, 0x27, "audio"},
        {KIT_CALL_SAVE_READ, 0x28, "save read"}, {KIT_CALL_SAVE_WRITE, 0x29, "save write"},
    };
    for (const auto& c : kCalls) {
        EXPECT_EQ(c.header, c.used) << c.name;
        EXPECT_STREQ(systemCallName(c.used), c.name);
    }
    // The numbers just outside 0x20 to 0x29 give an empty name. EXPECT_STREQ tells that apart from
    // a null pointer, which would fail here.
    EXPECT_STREQ(systemCallName(0x1F), "");
    EXPECT_STREQ(systemCallName(0x2A), "");

    // Checked as literals for the same reason. The button bits fill 0 to 8 and the stick's two
    // bytes start at 16 and 24, which is how the input word below is put together.
    const struct {
        std::uint32_t header;
        std::uint32_t used;
        const char* name;
    } kValues[] = {
        {KIT_BOOT_ADDRESS, 0x8C010000u, "boot address"}, {KIT_STACK_TOP, 0x8D000000u, "stack top"},
        {KIT_RETURN_ADDRESS, 0x8C000000u, "return address"}, {KIT_START_SR, 0x400000F0u, "SR"},
        {KIT_START_FPSCR, 0x00040001u, "FPSCR"},          {KIT_FAILED, 0xFFFFFFFFu, "failed"},
        {KIT_STREAM_OUT, 1, "stream out"},                 {KIT_STREAM_ERROR, 2, "stream error"},
        {KIT_BUTTON_START, 1u << 0, "Start"},              {KIT_BUTTON_A, 1u << 1, "A"},
        {KIT_BUTTON_B, 1u << 2, "B"},                      {KIT_BUTTON_X, 1u << 3, "X"},
        {KIT_BUTTON_Y, 1u << 4, "Y"},                      {KIT_BUTTON_UP, 1u << 5, "up"},
        {KIT_BUTTON_DOWN, 1u << 6, "down"},                {KIT_BUTTON_LEFT, 1u << 7, "left"},
        {KIT_BUTTON_RIGHT, 1u << 8, "right"},              {KIT_STICK_X_SHIFT, 16, "stick x"},
        {KIT_STICK_Y_SHIFT, 24, "stick y"},                {KIT_MAX_FRAME_WIDTH, 640, "frame width"},
        {KIT_MAX_FRAME_HEIGHT, 480, "frame height"},       {KIT_AUDIO_RATE, 22050, "audio rate"},
        {KIT_MAX_SAVE_NAME, 64, "save name"},
    };
    for (const auto& v : kValues) EXPECT_EQ(v.header, v.used) << v.name;
}

TEST_F(SystemCallsTest, ExitHaltsWithItsCode) {
    // Exit has no result to hand back, so r0 must keep this value. The helper does not compare r0,
    // hence the separate check at the end.
    s.r[0] = 55;
    call(kCallExit, 9);
    EXPECT_TRUE(s.halted);
    EXPECT_EQ(calls().exitCode(), 9);
    EXPECT_EQ(s.r[0], 55u);
}

TEST_F(SystemCallsTest, WriteGoesToTheStreamThroughAnyMirror) {
    put(kData, "out!err?");
    EXPECT_EQ(call(kCallWrite, 1, kData, 4), 4u);
    // Without its top three bits 0xAC100004 is physical 0x0C100004, the same byte as 0x8C100004,
    // so the text found there is "err?".
    EXPECT_EQ(call(kCallWrite, 2, 0xAC100004u, 4), 4u); // the P2 mirror of kData + 4
    // A length of zero is a valid write that returns 0 and adds nothing, as the exact text of the
    // output stream confirms.
    EXPECT_EQ(call(kCallWrite, 1, 0x0C100000u, 0), 0u);
    EXPECT_EQ(readAll(out), "out!");
    EXPECT_EQ(readAll(err), "err?");
}

TEST_F(SystemCallsTest, FileSizeFindsDiscPathsInAnyCase) {
    // The length 15 is the 14 characters of the path and its NUL. The disc spells the name in
    // capitals, so finding its 11 bytes shows that case is ignored.
    put(kData, std::string("data/Hello.txt\0", 15));
    EXPECT_EQ(call(kCallFileSize, kData), 11u);
}

TEST_F(SystemCallsTest, FileReadReadsFromAnOffsetAndStopsAtTheEnd) {
    put(kData, std::string("DATA/HELLO.TXT\0", 15));
    // The arguments are path, buffer, offset and length. From offset 6 of an 11-byte file only 5
    // bytes are left, so 5 is returned although 100 were asked for.
    EXPECT_EQ(call(kCallFileRead, kData, kBuffer, 6, 100), 5u);
    EXPECT_EQ(peek(kBuffer, 5), "world");
    EXPECT_EQ(call(kCallFileRead, kData, kBuffer, 0, 5), 5u);
    EXPECT_EQ(peek(kBuffer, 5), "hello");
    EXPECT_EQ(call(kCallFileRead, kData, kBuffer, 11, 5), 0u);
    // An offset at or beyond the end reads 0 bytes and is not a failure. This one would be -16 if
    // it were taken as a signed number.
    EXPECT_EQ(call(kCallFileRead, kData, kBuffer, 0xFFFFFFF0u, 5), 0u);
}

/// Paths that are not on the disc, or would leave data/files, are no file.
TEST_F(SystemCallsTest, PathsOffTheDiscAreNoFile) {
    // Some of these would reach a real file through the host's own path rules, such as
    // DATA/../MODE.TXT, ./MODE.TXT and DATA//HELLO.TXT. They are still refused, and DATA is a
    // folder, not a file.
    const char* paths[] = {"missing.txt", "DATA", "../data/disc.index", "DATA/../MODE.TXT", "/MODE.TXT",
                           "DATA\\HELLO.TXT", "C:MODE.TXT", "C:/MODE.TXT", "", "./MODE.TXT", "DATA//HELLO.TXT"};
    for (const char* path : paths) {
        put(kData, std::string(path) + '\0');
        EXPECT_EQ(call(kCallFileSize, kData), kNoSuchFile) << path;
        EXPECT_EQ(call(kCallFileRead, kData, kBuffer, 0, 4), kNoSuchFile) << path;
    }
    // One character longer than the longest path allowed. The text lies in RAM, so this is an
    // ordinary failure result and not a fault.
    put(kData, std::string(kMaxPath + 1, 'a') + '\0');
    EXPECT_EQ(call(kCallFileSize, kData), kNoSuchFile);
}

TEST_F(SystemCallsTest, PresentShowsTheFrameAndCountsFrames) {
    std::string pixels;
    // Pixels are 16 bits with the low byte first, so pixel 5, stored as 05 F8, has to reach the
    // display as 0xF805.
    for (int i = 0; i < 4 * 3; ++i) pixels += std::string{static_cast<char>(i), static_cast<char>(0xF8)};
    put(kData + 1, pixels); // frames need no alignment
    // The result is the number of frames shown so far, so the same picture presented twice gives 1
    // and then 2.
    EXPECT_EQ(call(kCallPresent, kData + 1, 4, 3), 1u);
    EXPECT_EQ(call(kCallPresent, kData + 1, 4, 3), 2u);
    ASSERT_EQ(display.frames.size(), 2u);
    EXPECT_EQ(display.width, 4);
    EXPECT_EQ(display.frames[0][5], 0xF805u);
    // The largest frame allowed, 640 x 480, is accepted at its exact limits; one pixel more either
    // way is among the faults below.
    EXPECT_EQ(call(kCallPresent, kData, kMaxFrameWidth, kMaxFrameHeight), 3u);
}

TEST_F(SystemCallsTest, InputReportsHeldKeys) {
    // The events come from the display, so it has to be open before the input call can see them.
    call(kCallPresent, kData, 1, 1); // opens the display
    display.events.push_back({{"Enter", true}, {"Left", true}, {"Down", true}, {"I", true}});
    // Bits 0 and 5 make 0x21. The stick's x is the byte at bit 16, 0x81 for -127, and its y the
    // byte at bit 24, 0x7F for +127.
    EXPECT_EQ(call(kCallInput), 0x7F81'0021u); // Start, pad up, x -127, y +127
}

TEST_F(SystemCallsTest, TicksCountMillisecondsFromTheStart) {
    const std::uint32_t first = call(kCallTicks);
    EXPECT_LT(first, 1000u);
    EXPECT_GE(call(kCallTicks), first);
}

TEST_F(SystemCallsTest, AudioHandsSamplesToTheOutput) {
    // Samples are signed 16-bit values with the low byte first: 01 00 is 1, FF FF is -1 and 00 80
    // is -32768. The count given to the call is in samples, not bytes.
    put(kData + 2, std::string("\x01\x00\xFF\xFF\x00\x80", 6));
    EXPECT_EQ(call(kCallAudio, kData + 2, 3), 3u);
    EXPECT_EQ(audio.received, (std::vector<std::int16_t>{1, -1, -32768}));
    // When the output takes just one of three samples, the call returns 1, so the guest can tell
    // how many were accepted.
    audio.limit = 1;
    EXPECT_EQ(call(kCallAudio, kData, 3), 1u);
}

TEST_F(SystemCallsTest, SavesRoundTripAndReadUpToTheCapacity) {
    put(kData, std::string("hiscore.dat\0", 12));
    put(kData + 32, "123456");
    EXPECT_EQ(call(kCallSaveRead, kData, kBuffer, 100), kNoSuchFile);
    // A successful write returns 0, not the number of bytes; reading is the call that returns a
    // size.
    EXPECT_EQ(call(kCallSaveWrite, kData, kData + 32, 6), 0u);
    EXPECT_EQ(call(kCallSaveRead, kData, kBuffer, 100), 6u);
    EXPECT_EQ(peek(kBuffer, 6), "123456");
    EXPECT_EQ(call(kCallSaveRead, kData, kBuffer + 8, 2), 2u);
    // With a capacity of 2 only "12" is stored. The third byte is still zero, which shows that
    // nothing is written past the capacity.
    EXPECT_EQ(peek(kBuffer + 8, 3), std::string("12\0", 3));
}

TEST_F(SystemCallsTest, BadSaveNamesAreRefused) {
    // The list includes Windows device names, refused in either case and with an extension. A
    // refusal is a result the game can handle, while a bad address is a fault.
    const char* names[] = {"", "../x", "a/b", "a\\b", "C:x", ".hidden", "..", "name.", "CON", "nul.txt",
                           "com1", "spa ce", "\xC3\xA9"};
    put(kData + 64, "x");
    for (const char* name : names) {
        put(kData, std::string(name) + '\0');
        EXPECT_EQ(call(kCallSaveWrite, kData, kData + 64, 1), kNoSuchFile) << name;
        EXPECT_EQ(call(kCallSaveRead, kData, kBuffer, 1), kNoSuchFile) << name;
    }
    put(kData, std::string(kMaxSaveName + 1, 'a') + '\0');
    EXPECT_EQ(call(kCallSaveWrite, kData, kData + 64, 1), kNoSuchFile);
}

// The message is compared in full, so a change of wording has to be made here too. The name
// becomes part of the test's name, for which GoogleTest takes only letters, digits and
// underscores.
struct FaultCase {
    const char* name;
    std::uint32_t number;
    std::uint32_t r4, r5, r6, r7;
    const char* message; ///< the whole line
};

class SystemCallFaultTest : public SystemCallsTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SystemCallFaultTest, EndsTheGameWithOneLineNamingCallAndPc) {
    const FaultCase& c = GetParam();
    put(kData, std::string("DATA/HELLO.TXT\0", 15));
    put(kData + 32, std::string("ok.sav\0", 7));
    // Both addresses are the last byte of RAM. As it is not NUL, a text starting at 0x8FFFFFFF has
    // no end before 0x90000000, where the mirrors stop.
    put(0x8CFFFFFFu, "x"); // a text that runs into the top of RAM's last mirror (0x8FFFFFFF)
    s.r[4] = c.r4, s.r[5] = c.r5, s.r[6] = c.r6, s.r[7] = c.r7;
    try {
        // Serves the call directly, since the call helper's checks are meant for calls that
        // return.
        calls().serve(s, bus, c.number);
        FAIL() << "no fault";
    } catch (const GameFault& e) {
        EXPECT_EQ(std::string(e.what()), c.message);
    }
}

// One past the first copy of RAM, so a 4-byte span at kTop - 2 has two bytes inside and two
// beyond.
constexpr std::uint32_t kTop = 0x8D000000u;

// Sizes in the messages are in bytes: 320 x 240 pixels are 153600 and 10 samples are 20. The huge
// audio count, 0x80000000 samples, doubles to 2^32 bytes, which would be 0 in 32-bit arithmetic
// and pass as an empty buffer, so it is refused by its count. The path cases fault because the
// text itself cannot be read, unlike a readable path that names no file.
INSTANTIATE_TEST_SUITE_P(
    BadInput, SystemCallFaultTest,
    ::testing::Values(
        FaultCase{"unknown_low", 0x1F, 0, 0, 0, 0, "unknown system call trapa #0x1F at pc 0x8C010100"},
        FaultCase{"unknown_high", 0x2A, 0, 0, 0, 0, "unknown system call trapa #0x2A at pc 0x8C010100"},
        FaultCase{"write_stream", kCallWrite, 3, kData, 1, 0,
                  "system call 0x21 (write) at pc 0x8C010100: no stream 3 (1 is output, 2 errors)"},
        FaultCase{"write_null", kCallWrite, 1, 0, 4, 0,
                  "system call 0x21 (write) at pc 0x8C010100: the 4 bytes at 0x00000000 are not all in RAM"},
        FaultCase{"write_past_top", kCallWrite, 1, kTop - 2, 4, 0,
                  "system call 0x21 (write) at pc 0x8C010100: the 4 bytes at 0x8CFFFFFE are not all in RAM"},
        FaultCase{"write_p4", kCallWrite, 1, 0xEC000000u, 1, 0,
                  "system call 0x21 (write) at pc 0x8C010100: the 1 bytes at 0xEC000000 are not all in RAM"},
        FaultCase{"size_path_outside", kCallFileSize, 0x10, 0, 0, 0,
                  "system call 0x22 (file size) at pc 0x8C010100: the text at 0x00000010 is not in RAM"},
        FaultCase{"size_path_runs_off", kCallFileSize, 0x8FFFFFFFu, 0, 0, 0,
                  "system call 0x22 (file size) at pc 0x8C010100: the text at 0x8FFFFFFF is not in RAM"},
        FaultCase{"read_destination", kCallFileRead, kData, 0x04000000u, 0, 4,
                  "system call 0x23 (file read) at pc 0x8C010100: the 4 bytes at 0x04000000 are not all in RAM"},
        FaultCase{"present_oversized", kCallPresent, kData, 641, 480, 0,
                  "system call 0x24 (present) at pc 0x8C010100: a frame of 641 x 480 pixels is not between 1 x 1 "
                  "and 640 x 480"},
        FaultCase{"present_too_tall", kCallPresent, kData, 640, 481, 0,
                  "system call 0x24 (present) at pc 0x8C010100: a frame of 640 x 481 pixels is not between 1 x 1 "
                  "and 640 x 480"},
        FaultCase{"present_empty", kCallPresent, kData, 0, 10, 0,
                  "system call 0x24 (present) at pc 0x8C010100: a frame of 0 x 10 pixels is not between 1 x 1 "
                  "and 640 x 480"},
        FaultCase{"present_outside", kCallPresent, kTop - 100, 320, 240, 0,
                  "system call 0x24 (present) at pc 0x8C010100: the 153600 bytes at 0x8CFFFF9C are not all in RAM"},
        FaultCase{"audio_outside", kCallAudio, 0, 10, 0, 0,
                  "system call 0x27 (audio) at pc 0x8C010100: the 20 bytes at 0x00000000 are not all in RAM"},
        FaultCase{"audio_huge", kCallAudio, kData, 0x80000000u, 0, 0,
                  "system call 0x27 (audio) at pc 0x8C010100: 2147483648 samples do not fit in RAM"},
        FaultCase{"save_source", kCallSaveWrite, kData + 32, 0x20000000u, 4, 0,
                  "system call 0x29 (save write) at pc 0x8C010100: the 4 bytes at 0x20000000 are not all in RAM"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST_F(SystemCallsTest, ADisplayThatCannotOpenIsAFault) {
    // Set before the first present, which is the call that opens the display. The fault repeats
    // this text after naming the call.
    display.openError = "Vulkan could not be loaded (libvulkan.so.1)";
    try {
        call(kCallPresent, kData, 2, 2);
        FAIL() << "no fault";
    } catch (const GameFault& e) {
        EXPECT_EQ(std::string(e.what()), "system call 0x24 (present) at pc 0x8C010100: the picture cannot be shown: "
                                         "Vulkan could not be loaded (libvulkan.so.1)");
    }
}

/// Guest buffers at the ends of RAM (16 MiB at physical 0x0C000000) and
/// across them, through its mirrors, and lengths up to 2^32 - 1.
struct GuestSpan {
    const char* name;
    std::uint32_t address;
    std::uint32_t size;
    bool inRam;
};

// RAM repeats every 0x01000000 bytes up to 0x0FFFFFFF physical, but a span has to fit inside one
// copy: 2 bytes at 0x8CFFFFFF are refused although 0x8D000000 alone is RAM. Some ends wrap in 32
// bits: 0x8C000010 + 0xFFFFFFF0 gives 0x8C000000, so a test of the end address alone would accept
// that span. An empty span at the top is accepted.
constexpr GuestSpan kSpans[] = {
    {"all_of_ram", 0x8C000000u, 0x01000000u, true},
    {"all_of_ram_and_one_more", 0x8C000000u, 0x01000001u, false},
    {"last_byte", 0x8CFFFFFFu, 1, true},
    {"across_the_top", 0x8CFFFFFFu, 2, false},
    {"nothing_at_the_top", 0x8D000000u, 0, true},
    {"the_next_mirror", 0x8D000000u, 1, true},
    {"past_the_last_mirror", 0x90000000u, 1, false},
    {"just_below", 0x8BFFFFFFu, 1, false},
    {"across_the_bottom", 0x8BFFFFFFu, 2, false},
    {"p0_first_bytes", 0x0C000000u, 2, true},
    {"p0_top", 0x0CFFFFF0u, 16, true},
    {"p0_across_the_top", 0x0CFFFFF0u, 17, false},
    {"p2_bottom", 0xAC000000u, 16, true},
    {"p2_across_the_top", 0xACFFFFFEu, 4, false},
    {"p0_the_last_mirror", 0x0FFFFFFEu, 2, true},
    {"p0_above_area_3", 0x10000000u, 2, false},
    {"no_mirror_at_0x1C", 0x1C000000u, 2, false},
    {"p4", 0xFF000000u, 4, false},
    {"wrapping_the_address_space", 0xFFFFFFFFu, 2, false},
    {"length_wrapping_to_ram", 0x8C000010u, 0xFFFFFFF0u, false},
    {"largest_length", 0x8C000000u, 0xFFFFFFFFu, false},
    {"null", 0, 2, false},
};

// Builds the fault text expected for a span. The size is in bytes, so for audio it is twice the
// sample count given to the call.
std::string notInRam(std::uint32_t number, const GuestSpan& span) {
    char call[16];
    std::snprintf(call, sizeof call, "0x%02X", static_cast<unsigned>(number));
    return std::string("system call ") + call + " (" + systemCallName(number) + ") at pc 0x8C010100: the " +
           std::to_string(span.size) + " bytes at " + hex32(span.address) + " are not all in RAM";
}

class GuestSpanTest : public SystemCallsTest, public ::testing::WithParamInterface<GuestSpan> {
protected:
    /// The call's r0, or its fault's text.
    std::variant<std::uint32_t, std::string> outcome(std::uint32_t number, std::uint32_t r4, std::uint32_t r5,
                                                     std::uint32_t r6, std::uint32_t r7 = 0) {
        // Turning a fault into a value lets one comparison cover both outcomes, and lets the test
        // go on to the next call after a fault.
        try {
            return call(number, r4, r5, r6, r7);
        } catch (const GameFault& e) {
            return std::string(e.what());
        }
    }
    /// A pattern in the RAM the span reaches, so that what a call moves can be told apart.
    void fillRam() {
        // Because 7 is odd, any 256 bytes in a row are all different, so data taken from a
        // slightly wrong place does not match.
        for (std::uint32_t i = 0; i < zr::sh4::Sh4Bus::kRamSize; ++i) {
            bus.ram()[i] = static_cast<std::uint8_t>(i * 7 + 3);
        }
    }
    std::string ramAt(const GuestSpan& span) {
        // Meant for spans inside RAM; the callers check inRam first.
        const std::int64_t offset = zr::sh4::Sh4Bus::ramOffset(span.address, span.size);
        return std::string(reinterpret_cast<const char*>(bus.ram()) + offset, span.size);
    }
    static constexpr std::uint32_t kName = 0x8C400000u; // a save name, away from every span's bytes
};

/// Output and saves take the guest's bytes only when all of them are RAM.
TEST_P(GuestSpanTest, SourcesAreAllInRamOrTheCallIsAFault) {
    const GuestSpan& span = GetParam();
    // Filling comes first because it overwrites the whole of RAM, the save name included.
    fillRam();
    put(kName, std::string("span.sav\0", 9));
    // Copied after the name is in place, since the span that covers all of RAM includes the name's
    // bytes.
    const std::string bytes = span.inRam ? ramAt(span) : std::string{};

    using Result = std::variant<std::uint32_t, std::string>;
    const Result written = outcome(kCallWrite, 1, span.address, span.size);
    EXPECT_EQ(written, span.inRam ? Result{span.size} : Result{notInRam(kCallWrite, span)});
    if (span.inRam) {
        // Compared inside EXPECT_TRUE so that a mismatch does not print up to 16 MiB of bytes.
        EXPECT_TRUE(readAll(out) == bytes);
    }

    const Result saved = outcome(kCallSaveWrite, kName, span.address, span.size);
    EXPECT_EQ(saved, span.inRam ? Result{0u} : Result{notInRam(kCallSaveWrite, span)});
    // A refused write must leave no save behind, while the empty span does create one, with no
    // bytes in it.
    EXPECT_EQ(saves.read("span.sav", kWhole).has_value(), span.inRam);
    if (span.inRam) {
        EXPECT_TRUE(*saves.read("span.sav", kWhole) == std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    }

    // Samples are two bytes each, so spans of odd size cannot be expressed as an audio call.
    if (span.size % 2 == 0) {
        const std::uint32_t count = span.size / 2;
        const Result queued = outcome(kCallAudio, span.address, count, 0);
        const std::string tooMany = "system call 0x27 (audio) at pc 0x8C010100: " + std::to_string(count) +
                                    " samples do not fit in RAM";
        // A count above 8,388,608, half of RAM's size, gets its own message whatever the address.
        // All of RAM is exactly that many samples and is accepted; the span of 0xFFFFFFF0 bytes is
        // 2,147,483,640 samples and is not.
        EXPECT_EQ(queued, span.inRam                           ? Result{count}
                          : count > zr::sh4::Sh4Bus::kRamSize / 2 ? Result{tooMany}
                                                                  : Result{notInRam(kCallAudio, span)});
        EXPECT_EQ(audio.received.size(), span.inRam ? count : 0u);
    }
}

/// A file or save lands in the guest only when all the bytes it takes are
/// RAM, whatever capacity the guest names; bytes around it stay as they were.
TEST_P(GuestSpanTest, DestinationsAreAllInRamOrTheCallIsAFault) {
    const GuestSpan& span = GetParam();
    if (span.size > 11) GTEST_SKIP() << "the disc file is 11 bytes";
    // Stored straight through the store, so the read below does not depend on the write call. The
    // byte 0x5A is the letter Z expected later.
    ASSERT_TRUE(saves.write("span.sav", std::vector<std::uint8_t>(span.size, 0x5A)));
    fillRam();
    put(kName, std::string("span.sav\0", 9));
    put(kData, std::string("DATA/HELLO.TXT\0", 15));
    // Taken once the name and path are in RAM, so any difference found later was made by a call.
    std::vector<std::uint8_t> before(bus.ram(), bus.ram() + zr::sh4::Sh4Bus::kRamSize);

    using Result = std::variant<std::uint32_t, std::string>;
    // The last span.size bytes of the file, with a length near 2^32.
    const Result read = outcome(kCallFileRead, kData, span.address, 11 - span.size, 0xFFFFFFFFu);
    // For a 2-byte span the offset is 9 and "ld" is read. The range check has to use the bytes the
    // file can still give, not the length of 0xFFFFFFFF, or these spans would be refused.
    EXPECT_EQ(read, span.inRam ? Result{span.size} : Result{notInRam(kCallFileRead, span)});
    if (span.inRam) {
        EXPECT_EQ(ramAt(span), std::string("hello world").substr(11 - span.size));
        // Accepts the bytes just read into the old copy, so the comparison below sees changes
        // outside the destination only. After a fault nothing is accepted, so a partly done copy
        // would fail it.
        std::copy_n(bus.ram() + zr::sh4::Sh4Bus::ramOffset(span.address, span.size), span.size,
                    before.begin() + zr::sh4::Sh4Bus::ramOffset(span.address, span.size));
    }
    EXPECT_TRUE(std::equal(before.begin(), before.end(), bus.ram())) << "RAM changed beside the destination";

    const Result loaded = outcome(kCallSaveRead, kName, span.address, 0xFFFFFFFFu);
    EXPECT_EQ(loaded, span.inRam ? Result{span.size} : Result{notInRam(kCallSaveRead, span)});
    if (span.inRam) {
        EXPECT_EQ(ramAt(span), std::string(span.size, 'Z'));
        std::copy_n(bus.ram() + zr::sh4::Sh4Bus::ramOffset(span.address, span.size), span.size,
                    before.begin() + zr::sh4::Sh4Bus::ramOffset(span.address, span.size));
    }
    EXPECT_TRUE(std::equal(before.begin(), before.end(), bus.ram())) << "RAM changed beside the destination";
}

INSTANTIATE_TEST_SUITE_P(EndsOfRam, GuestSpanTest, ::testing::ValuesIn(kSpans),
                         [](const ::testing::TestParamInfo<GuestSpan>& info) { return std::string(info.param.name); });

/// A buffer may overlap the name or path it comes with: the name is read
/// before any byte moves.
TEST_F(SystemCallsTest, BuffersOverlappingTheirNameOrPath) {
    put(kData, std::string("DATA/HELLO.TXT\0", 15));
    // The destination starts at the path's third character, so "DA" stays in front of the 11 bytes
    // read.
    EXPECT_EQ(call(kCallFileRead, kData, kData + 2, 0, 11), 11u);
    EXPECT_EQ(peek(kData, 13), "DAhello world");

    put(kData, std::string("self.sav\0", 9));
    EXPECT_EQ(call(kCallSaveWrite, kData, kData, 9), 0u); // the save holds its own name
    put(kData + 16, std::string("self.sav\0", 9));
    // The destination covers the first five bytes of the name at kData + 16, and the save's own
    // content is that same name.
    EXPECT_EQ(call(kCallSaveRead, kData + 16, kData + 12, 9), 9u);
    EXPECT_EQ(peek(kData + 12, 9), std::string("self.sav\0", 9));
    EXPECT_EQ(call(kCallWrite, 1, kData + 12, 8), 8u);
    EXPECT_EQ(readAll(out), "self.sav");
}

/// Every file below the test's folder, as paths relative to it.
std::set<std::string> filesBelow(const std::filesystem::path& folder) {
    // The iterator yields folders as well as files, so the save folder is an entry of its own.
    // Paths use forward slashes on each platform, and the set makes the order of listing
    // irrelevant.
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        files.insert(std::filesystem::relative(entry.path(), folder).generic_string());
    }
    return files;
}

/// Save names from the guest, one byte class at a time, on the real folder
/// store: only plain names reach save/, and nothing else appears anywhere.
TEST_F(SystemCallsTest, SaveNamesOfEveryCharacterClass) {
    // Has to come before the first call, which fixes the store in use. This one puts real files
    // under save/.
    saveStore = &folderSaves;
    const std::set<std::string> before = filesBelow(folder.path());
    struct NameCase {
        std::string name;
        bool valid;
    };
    // A hyphen or underscore is accepted inside a name but not in front, and a dot neither in
    // front nor at the end. The longest name allowed, 64 characters, is valid.
    std::vector<NameCase> cases = {
        {"abcxyz", true}, {"ABCXYZ", true}, {"0123456789", true}, {"a-b", true}, {"a_b", true}, {"a.b.c", true},
        {"Az09-_.x", true}, {std::string(kMaxSaveName, 'm'), true},
        {"", false}, {"/", false}, {"a/b", false}, {"/etc/passwd", false}, {"\\", false}, {"a\\b", false},
        {".", false}, {"..", false}, {"../x", false}, {"..\\x", false}, {"x/..", false}, {"-a", false},
        {"_a", false}, {".a", false}, {"a.", false}, {"a b", false}, {"a:b", false}, {"a*b", false},
        {"a?b", false}, {"a\"b", false}, {"a<b", false}, {"a>b", false}, {"a|b", false}, {"a%b", false},
        {"a~", false}, {"\xC3\xA9", false}, {"a\xFF", false}, {"aux", false}, {"LPT1.sav", false},
    };
    // Starts at 1 because a NUL would end the name and leave the valid name "a".
    for (int c = 1; c < 0x20; ++c) cases.push_back({"a" + std::string(1, static_cast<char>(c)) + "b", false});
    cases.push_back({"a\x7F", false});
    // Kept 4096 bytes above the name, out of reach of the longest one written below, which is 264
    // characters.
    put(kData + 0x1000, "payload");
    for (const NameCase& c : cases) {
        put(kData, c.name + '\0');
        const std::uint32_t expected = c.valid ? 0u : kNoSuchFile;
        EXPECT_EQ(call(kCallSaveWrite, kData, kData + 0x1000, 7), expected) << c.name;
        EXPECT_EQ(call(kCallSaveRead, kData, kBuffer, 100), c.valid ? 7u : kNoSuchFile) << c.name;
    }
    // A name with no NUL within the longest allowed is refused as a whole,
    // not cut to its first 64 bytes.
    put(kData, std::string(kMaxSaveName + 200, 'n'));
    EXPECT_EQ(call(kCallSaveWrite, kData, kData + 0x1000, 7), kNoSuchFile);
    EXPECT_EQ(call(kCallSaveRead, kData, kBuffer, 100), kNoSuchFile);

    // Names that differ only in case are one file where the file system
    // folds case (Windows): the first one written keeps its spelling.
    const bool foldsCase = std::filesystem::exists(folder / "save" / "ABCXYZ") &&
                           std::filesystem::exists(folder / "save" / "abcxyz") &&
                           std::filesystem::equivalent(folder / "save" / "ABCXYZ", folder / "save" / "abcxyz");
    std::set<std::string> expected = before;
    // Holds the valid names in lower case. Where case is folded only the first spelling is
    // expected, so abcxyz is listed and ABCXYZ, written later, is not.
    std::set<std::string> folded;
    expected.insert("save");
    for (const NameCase& c : cases) {
        std::string lower = c.name;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (c.valid && (!foldsCase || folded.insert(lower).second)) expected.insert("save/" + c.name);
    }
    // The whole tree is compared, so a refused name that still created something, inside save/ or
    // elsewhere in the test's folder, would appear as an extra entry.
    EXPECT_EQ(filesBelow(folder.path()), expected);
}

/// A save file is the guest's own bytes as they are on the disk: an empty,
/// truncated or oversized one reaches the guest within the capacity it
/// gave, and a folder in its place is no save.
TEST_F(SystemCallsTest, SavesOnTheDiskReachTheGuestAsTheyAre) {
    saveStore = &folderSaves;
    // Writes the file on the host without going through the store, and also leaves its name at
    // kData for the read that follows.
    auto onDisk = [&](const std::string& name, const std::string& bytes) {
        std::filesystem::create_directories(folder / "save");
        // The stream is a temporary, closed at the end of this statement, so the bytes are in the
        // file before the call reads it. Binary mode keeps newline bytes as they are.
        std::ofstream(folder / "save" / name, std::ios::binary) << bytes;
        put(kData, name + '\0');
    };
    std::string big(zr::sh4::Sh4Bus::kRamSize + 100, '\0');
    // The pattern repeats every 251 bytes, which does not divide a power of two, so a block copied
    // to the wrong place would not match.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i % 251);

    onDisk("empty.sav", "");
    put(kBuffer, "keep");
    // An empty save returns 0, distinct from the result for no save, and the buffer keeps its
    // bytes.
    EXPECT_EQ(call(kCallSaveRead, kData, kBuffer, 100), 0u);
    EXPECT_EQ(peek(kBuffer, 4), "keep");

    onDisk("cut.sav", "abc"); // shorter than the game wrote it
    EXPECT_EQ(call(kCallSaveRead, kData, kBuffer, 100), 3u);
    // The fourth byte is the p left over from "keep": three bytes were read and the rest of the
    // buffer was not cleared.
    EXPECT_EQ(peek(kBuffer, 4), "abcp");

    onDisk("long.sav", "0123456789"); // longer than the capacity
    put(kBuffer, "......");
    EXPECT_EQ(call(kCallSaveRead, kData, kBuffer, 4), 4u);
    EXPECT_EQ(peek(kBuffer, 6), "0123..");
    // With a capacity of 0 an existing save still counts as found, and the result is 0.
    EXPECT_EQ(call(kCallSaveRead, kData, kBuffer, 0), 0u);

    std::filesystem::create_directories(folder / "save" / "folder.sav");
    put(kData, std::string("folder.sav\0", 11));
    EXPECT_EQ(call(kCallSaveRead, kData, kBuffer, 100), kNoSuchFile);

    onDisk("huge.sav", big); // larger than RAM: all of RAM is the most it can fill
    constexpr std::uint32_t kRam = zr::sh4::Sh4Bus::kRamSize;
    // The destination is the whole of RAM, so the read overwrites the name at kData that it was
    // given. The result is the capacity, and the file's last 100 bytes are left out.
    EXPECT_EQ(call(kCallSaveRead, kData, 0x8C000000u, kRam), kRam);
    EXPECT_TRUE(std::equal(big.begin(), big.begin() + kRam, reinterpret_cast<const char*>(bus.ram())));
}

} // namespace
} // namespace dm::game
