/*
 * Checks the two Portuguese texts against complete literals, with one variant for Windows and one
 * for other platforms, chosen by the .exe suffix. The readme goes through a real file in text
 * mode, so its line ends are checked too; the saves choice is compared as a string in memory.
 */
#include "builder/config.hpp"
#include "builder/file_output.hpp"
#include "builder/steps/installation_files.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace dm::builder {
namespace {

std::string readBytes(const std::filesystem::path& file) {
    // Binary mode keeps the carriage returns that a text-mode read would drop on Windows.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The bytes a text-mode file holds on this platform.
std::string stored(std::string text) {
    if (std::string(config::exeSuffix) != ".exe") return text;
    std::string windows;
    // Each line feed gains a carriage return before it: the three characters of "a\nb" become the
    // four of "a\r\nb".
    for (char c : text) windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return windows;
}

TEST(InstallationFiles, ReadmeLinesAreWrittenInTextMode) {
    const testing::TempFolder temp;
    writeFile(temp / "LEIA-ME.txt", readmeText(), OutputFile::Mode::text);
    const bool windows = std::string(config::exeSuffix) == ".exe";
    const std::string expected =
        std::string("Duskmere Recompiled - instalado pelo Duskmere-Recompiler\n"
                    "Controles: Enter = Start, Z = A, X = B, A = X, S = Y, setas = analogico, I/J/K/L = direcional, "
                    "Esc = sair.\n") +
        (windows ? "Som pelo dispositivo padrao do Windows; Duskmere.exe --mute desliga o som.\n"
                   "Os arquivos em data\\ vem do seu disco; nao distribua esta pasta.\n"
                 : "Som pelo dispositivo padrao do sistema; Duskmere --mute desliga o som.\n"
                   "Os arquivos em data/ vem do seu disco; nao distribua esta pasta.\n");
    EXPECT_EQ(readBytes(temp / "LEIA-ME.txt"), stored(expected));
}

TEST(InstallationFiles, SavesChoice) {
    const bool windows = std::string(config::exeSuffix) == ".exe";
    const std::string second = windows ? "# \"documentos\" = Documentos\\Vellport\\Duskmere\\saves.\n"
                                       : "# \"documentos\" = ~/.local/share/Vellport/Duskmere/saves.\n";
    // unchanged has no row because the package step writes no such file for it. The two rows share
    // the comment lines and differ only in the last line.
    const struct {
        SavesLocation saves;
        const char* line;
    } cases[] = {{SavesLocation::documents, "saves = \"documentos\"\n"},
                 {SavesLocation::installation, "saves = \"instalacao\"\n"}};
    for (const auto& c : cases) {
        EXPECT_EQ(savesChoiceText(c.saves),
                  "# Duskmere: onde ficam os saves. \"instalacao\" = pasta save do jogo;\n" + second + c.line);
    }
}

} // namespace
} // namespace dm::builder
