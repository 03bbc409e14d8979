#include "gui/text_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <optional>
#include <string>

namespace dm::gui {
namespace {

using builder::Step;

/// Leaves the language flag as the test found it.
class Texts : public ::testing::Test {
protected:
    // Runs after a failed expectation too, so one failing test does not pass its language on to
    // the next.
    void TearDown() override { setEnglish(saved_); }
    // Read while the fixture is being constructed, which happens anew for each test and before its
    // body can call setEnglish.
    bool saved_ = englishSelected();
};

TEST_F(Texts, TableHoldsEveryKeyWithBothTexts) {
    const TextTable& table = textTable();
    // Change this number when a key is added or removed. A key listed twice in the table does not
    // raise the count, because the map holds it once.
    EXPECT_EQ(table.size(), 45u);
    for (const auto& [key, texts] : table) {
        EXPECT_FALSE(texts.first.empty()) << key;
        EXPECT_FALSE(texts.second.empty()) << key;
    }
}

TEST_F(Texts, FlagChoosesTheLanguage) {
    struct Case {
        const char* key;
        const wchar_t* portuguese;
        const wchar_t* english;
    };
    // A sample that favours texts which are easy to damage: accented letters, doubled backslashes,
    // quotation marks, and spaces or line breaks at either end.
    const Case cases[] = {
        {"open", L"Abrir pasta", L"Open folder"},
        {"folder", L"Pasta de instala\u00e7\u00e3o", L"Install folder"},
        {"done", L"Duskmere foi instalado em:\n", L"Duskmere was installed in:\n"},
        {"saves.portable", L"Os saves ficam em: ", L"Saves go to: "},
        {"saves.documents", L"Os saves ficam em: Documentos\\Vellport\\Duskmere\\saves",
         L"Saves go to: Documents\\Vellport\\Duskmere\\saves"},
        {"err.detail", L"\n\nDetalhes para diagn\u00f3stico: ", L"\n\nDetails for diagnosis: "},
        {"err.busy",
         L"Outra recompila\u00e7\u00e3o est\u00e1 em andamento nesta pasta de instala\u00e7\u00e3o. Espere ela terminar "
         L"ou escolha outra pasta.",
         L"Another build is running in this install folder. Wait for it to finish or choose another folder."},
        {"err.toolchain",
         L"Nenhum compilador dispon\u00edvel. Marque \"Usar o compilador port\u00e1til\" ou instale o Visual Studio com "
         L"\"Desenvolvimento para desktop com C++\". Se o download falhou, confira a internet.",
         L"No compiler available. Tick \"Use the portable compiler\" or install Visual Studio with \"Desktop "
         L"development with C++\". If the download failed, check the internet connection."},
    };
    for (const Case& c : cases) {
        // Both languages are set explicitly for each key, so no case depends on what the one
        // before it left behind.
        setEnglish(false);
        EXPECT_EQ(text(c.key), c.portuguese) << c.key;
        setEnglish(true);
        EXPECT_EQ(text(c.key), c.english) << c.key;
    }
}

TEST_F(Texts, HelpIsSevenLinesWithAnEmptyFourth) {
    setEnglish(true);
    EXPECT_EQ(text("helptext"),
              L"1. Choose the image of YOUR Duskmere disc (USA edition, .gdi or .chd).\n"
              L"2. Choose the install folder. The game goes to <folder>\\Duskmere.\n"
              L"3. Click Recompile. The program checks the edition, translates the game to C++, compiles, tests and "
              L"installs it.\n\n"
              L"Without Visual Studio, tick the portable compiler (downloaded once).\n"
              L"In the game: F1 opens the settings, Alt+Enter toggles fullscreen.\n"
              L"Do not share the installed folder: the files in data\\ come from your disc.");
    setEnglish(false);
    const std::wstring help = text("helptext");
    // Six breaks make seven lines, since the last line has none. The Portuguese help is checked by
    // this count and by its first 12 and last 23 characters, not in full.
    EXPECT_EQ(std::count(help.begin(), help.end(), L'\n'), 6);
    EXPECT_EQ(help.substr(0, 12), L"1. Escolha a");
    EXPECT_EQ(help.substr(help.size() - 23), L"data\\ v\u00eam do seu disco.");
}

TEST_F(Texts, MissingKeyShowsAsItself) {
    // The fallback must not depend on the language. An empty key has no characters to widen, so it
    // comes back as empty text.
    for (const bool english : {false, true}) {
        setEnglish(english);
        EXPECT_EQ(text("no.such.key"), L"no.such.key");
        EXPECT_EQ(text(""), L"");
    }
}

TEST_F(Texts, EveryStepHasItsText) {
    const wchar_t* const portuguese[] = {
        L"Conferindo os arquivos", L"Preparando o compilador", L"Lendo o disco", L"Conferindo a edi\u00e7\u00e3o do jogo",
        L"Extraindo os arquivos do jogo", L"Traduzindo o jogo para C++", L"Preparando a compila\u00e7\u00e3o",
        L"Compilando o jogo", L"Empacotando", L"Testando o jogo", L"Instalando", L"Conclu\u00eddo"};
    const wchar_t* const english[] = {
        L"Checking the inputs", L"Preparing the compiler", L"Reading the disc", L"Checking the game edition",
        L"Extracting the game files", L"Translating the game to C++", L"Preparing the build", L"Compiling the game",
        L"Packaging", L"Testing the game", L"Installing", L"Done"};
    // Walks the steps by number and relies on Step counting up from 0 with done as the last. Both
    // arrays are indexed by that number, so a step added to the enum needs its text at the same
    // position in each.
    for (int step = 0; step <= static_cast<int>(Step::done); ++step) {
        setEnglish(false);
        EXPECT_EQ(stepText(static_cast<Step>(step)), portuguese[step]) << step;
        setEnglish(true);
        EXPECT_EQ(stepText(static_cast<Step>(step)), english[step]) << step;
    }
}

TEST(StartLanguage, SavedOptionAndDisplayLanguage) {
    struct Case {
        const wchar_t* saved;
        std::optional<std::wstring> option;
        unsigned short display;
        const wchar_t* language;
        bool english;
    };
    // The first four rows have a saved name, and the display language must then play no part:
    // "PT-BR" stays as it is even on a Portuguese display. The rows with neither a saved name nor
    // an option test the mask on the display language.
    const Case cases[] = {
        {L"pt-PT", std::nullopt, 0x0409, L"pt-PT", false}, // Portugal's name still speaks Portuguese
        {L"PT-BR", std::nullopt, 0x0416, L"PT-BR", true},  // only lower-case "pt" counts
        {L"pt-BR", L"en", 0x0416, L"en", true},            // the option wins over what is saved
        {L"en-US", L"pt", 0x0409, L"pt", false},
        {L"", std::nullopt, 0x0816, L"pt-BR", false},      // Portuguese (Portugal) display
        {L"", std::nullopt, 0x0416, L"pt-BR", false},
        {L"", std::nullopt, 0x0016, L"pt-BR", false},      // neutral Portuguese
        {L"", std::nullopt, 0x0C0A, L"en-US", true},       // Spanish
        {L"", std::nullopt, 0x0456, L"en-US", true},       // Galician: 0x56, not 0x16
        {L"", std::nullopt, 0x0409, L"en-US", true},
        {L"", L"", 0x0416, L"", true},                     // an empty option is still an option
        {L"p", std::nullopt, 0x0416, L"p", true},          // too short to be Portuguese
    };
    for (const Case& c : cases) {
        // Feeds the chosen name into isEnglishLanguage, so each row checks both the name and the
        // language it leads to.
        const std::wstring language = chooseStartLanguage(c.saved, c.option, c.display);
        EXPECT_EQ(language, c.language) << c.display;
        EXPECT_EQ(isEnglishLanguage(language), c.english) << c.display;
    }
}

} // namespace
} // namespace dm::gui
