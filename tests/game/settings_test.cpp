// configuracoes.toml, the key = value reader under it, the default files the
// kit writes only when missing, and the command line.
#include "game/options.hpp"
#include "game/settings.hpp"
#include "game/text_file.hpp"

#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

namespace dm::game {
namespace {

using dm::testing::TempFolder;

TEST(KeyValueTextTest, LinesCommentsAndProblems) {
    const KeyValueText parsed = parseKeyValueText(
        "# comment\r\n\r\nname = value # note\r\n  quoted = \"a # b\"  \nbroken line\n= no key\nx = \"open\nlast=1",
        "f.toml");
    ASSERT_EQ(parsed.entries.size(), 3u);
    EXPECT_EQ(parsed.entries[0].key, "name");
    EXPECT_EQ(parsed.entries[0].value, "value");
    EXPECT_EQ(parsed.entries[0].line, 3);
    EXPECT_EQ(parsed.entries[1].value, "a # b");
    EXPECT_EQ(parsed.entries[2].key, "last");
    EXPECT_EQ(parsed.entries[2].line, 8);
    // A line without an equals sign, one with an empty key and one with an unclosed quote share
    // one message, which begins with the file name the caller passed.
    EXPECT_EQ(parsed.problems, (std::vector<std::string>{"f.toml line 5: not \"name = value\", ignored",
                                                          "f.toml line 6: not \"name = value\", ignored",
                                                          "f.toml line 7: not \"name = value\", ignored"}));
}

// One problems vector runs through the four parses here, so each check that it is empty also
// covers the parses before it.
TEST(SettingsTest, DefaultsAndValues) {
    std::vector<std::string> problems;
    // The defaults are read by parsing the default text itself, which ties that text to the values
    // expected below.
    const Settings defaults = parseSettings(defaultSettingsText(), problems);
    EXPECT_EQ(defaults.scale, 2);
    EXPECT_FALSE(defaults.fullScreen);
    EXPECT_EQ(defaults.volume, 100);
    EXPECT_EQ(defaults.deadZone, 25);
    EXPECT_FALSE(defaults.secondController);
    EXPECT_FALSE(defaults.gpuRender);
    EXPECT_EQ(defaults.internalScale, 1);
    EXPECT_TRUE(problems.empty());

    // These values include the ends of ranges: escala takes 6 and zona_morta 90, while 7 and 91
    // are refused further down, and volume takes 0 but not -1.
    const Settings set = parseSettings(
        "escala = 6\ntela_cheia = true\nvolume = 0\nzona_morta = 90\nsegundo_controle = true\n", problems);
    EXPECT_EQ(set.scale, 6);
    EXPECT_TRUE(set.fullScreen);
    EXPECT_EQ(set.volume, 0);
    EXPECT_EQ(set.deadZone, 90);
    EXPECT_TRUE(set.secondController);
    EXPECT_TRUE(problems.empty());

    const Settings gpu = parseSettings("renderizacao = gpu\nresolucao_interna = 4\n", problems);
    EXPECT_TRUE(gpu.gpuRender);
    EXPECT_EQ(gpu.internalScale, 4);
    // When a key is repeated the later line wins, and the repetition is not reported as a problem.
    EXPECT_FALSE(parseSettings("renderizacao = gpu\nrenderizacao = software\n", problems).gpuRender);
    EXPECT_TRUE(problems.empty());
}

// Names of renderers are matched by case, so GPU is refused where gpu is accepted, and a number
// must use up its whole value, so 2x is not read as 2.
TEST(SettingsTest, TheRendererAndItsScaleOutOfRangeKeepTheDefault) {
    for (const char* line : {"renderizacao = vulkan\n", "renderizacao = GPU\n", "resolucao_interna = 0\n",
                             "resolucao_interna = 5\n", "resolucao_interna = 2x\n"}) {
        // The vector is fresh for each line, so a size of 1 means that this line alone was
        // reported, and once.
        std::vector<std::string> problems;
        const Settings settings = parseSettings(line, problems);
        EXPECT_FALSE(settings.gpuRender) << line;
        EXPECT_EQ(settings.internalScale, 1) << line;
        EXPECT_EQ(problems.size(), 1u) << line;
    }
}

TEST(SettingsTest, BadLinesKeepTheDefaultAndAreReportedOnce) {
    std::vector<std::string> problems;
    const Settings settings =
        parseSettings("escala = 7\ntela_cheia = sim\nvolume = -1\nvolume = 50%\nbrilho = 3\nescala = 3\n"
                      "zona_morta = 91\nsegundo_controle = 2\n",
                      problems);
    EXPECT_EQ(settings.scale, 3);
    EXPECT_FALSE(settings.fullScreen);
    EXPECT_EQ(settings.volume, 100);
    EXPECT_EQ(problems, (std::vector<std::string>{
                            "configuracoes.toml line 1: bad value \"7\" for escala, default kept",
                            "configuracoes.toml line 2: bad value \"sim\" for tela_cheia, default kept",
                            "configuracoes.toml line 3: bad value \"-1\" for volume, default kept",
                            "configuracoes.toml line 4: bad value \"50%\" for volume, default kept",
                            "configuracoes.toml line 5: unknown setting \"brilho\", ignored",
                            "configuracoes.toml line 7: bad value \"91\" for zona_morta, default kept",
                            "configuracoes.toml line 8: bad value \"2\" for segundo_controle, default kept"}));
    EXPECT_EQ(settings.deadZone, 25);
}

TEST(SettingsTest, TheDefaultFileIsWrittenOnlyWhenMissing) {
    TempFolder folder;
    EXPECT_EQ(loadSettings(folder.path()).scale, 2);
    // The first load returned the defaults and also left the file behind. This count pins its
    // length, so a line added to the default text has to be counted here too.
    EXPECT_EQ(dm::testing::readLines(folder / kSettingsFile).size(), 15u);
    // A short file shows that loading neither restores the default text nor adds the missing
    // settings: the same single line must be there afterwards.
    dm::testing::writeFile(folder / kSettingsFile, "escala = 4\n");
    EXPECT_EQ(loadSettings(folder.path()).scale, 4);
    EXPECT_EQ(readTextFile(folder / kSettingsFile), "escala = 4\n");
}

TEST(OptionsTest, CommandLines) {
    std::string error;
    const auto all = parseOptions({"--verify", "--mute", "--frames", "600", "--no-wait", "--stats", "--record",
                                   "out.wav"},
                                  error);
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->verify && all->mute && all->noWait && all->stats);
    EXPECT_EQ(all->frames, 600u);
    EXPECT_EQ(all->record, "out.wav");
    // An empty command line is valid. A frame count of 0 means the option was not given, which is
    // unambiguous because the parser refuses an explicit 0.
    const auto none = parseOptions({}, error);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->verify || none->mute || none->noWait || none->stats);
    EXPECT_EQ(none->frames, 0u);
    EXPECT_EQ(none->screenshotFrame, 0u);
    const auto shots = parseOptions({"--screenshot", "a.png", "--screenshot-frame", "90", "--dump-vram", "v.bin"}, error);
    ASSERT_TRUE(shots);
    EXPECT_EQ(shots->screenshot, "a.png");
    EXPECT_EQ(shots->screenshotFrame, 90u);
    EXPECT_EQ(shots->dumpVram, "v.bin");
    EXPECT_TRUE(none->record.empty());

    // A missing argument, an empty one and an unusable number get the same message for their
    // option, and a bare word counts as an unknown option.
    const std::pair<std::vector<std::string>, std::string> bad[] = {
        {{"--frames"}, "--frames needs a number of frames above 0"},
        {{"--frames", "0"}, "--frames needs a number of frames above 0"},
        {{"--frames", "12x"}, "--frames needs a number of frames above 0"},
        {{"--screenshot-frame", "-1"}, "--screenshot-frame needs a number of frames above 0"},
        {{"--screenshot"}, "--screenshot needs a file name"},
        {{"--dump-vram", ""}, "--dump-vram needs a file name"},
        {{"--record"}, "--record needs a file name"},
        {{"--record", ""}, "--record needs a file name"},
        {{"--verbose"}, "unknown option --verbose"},
        {{"data"}, "unknown option data"},
    };
    // The error string is reused from row to row, so the parser has to replace its contents and
    // not append to them.
    for (const auto& [arguments, message] : bad) {
        EXPECT_FALSE(parseOptions(arguments, error));
        EXPECT_EQ(error, message);
    }
}

} // namespace
} // namespace dm::game
