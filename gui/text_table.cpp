/*
 * Holds the window's texts in both languages and decides which language is spoken.
 * chooseStartLanguage picks a language name, isEnglishLanguage reduces it to a yes or no, and
 * setEnglish stores that answer in one process-wide flag. text() reads the flag on each call, so a
 * change affects later lookups only; strings already handed out stay as they were and must be
 * fetched again.
 */
#include "gui/text_table.hpp"

#include <atomic>

namespace dm::gui {
namespace {

// Atomic so that a thread other than the writer can read the flag without a data race. It starts
// as false, so text() gives Portuguese until setEnglish is called.
std::atomic<bool> english{false};

// The help box, one literal per line so that the lines read as they show.
const wchar_t* const helpPortuguese =
    L"1. Escolha a imagem do SEU disco de Duskmere (edição USA, .gdi ou .chd).\n"
    L"2. Escolha a pasta de instalação. O jogo fica em <pasta>\\Duskmere.\n"
    L"3. Clique em Recompilar. O programa confere a edição, traduz o jogo para C++, compila, testa e instala.\n"
    L"\n"
    L"Sem o Visual Studio, marque o compilador portátil (o download é feito uma vez).\n"
    L"No jogo: F1 abre as configurações, Alt+Enter alterna a tela cheia.\n"
    L"Não distribua a pasta instalada: os arquivos em data\\ vêm do seu disco.";
// Keep the same shape as the Portuguese help: seven lines with the fourth empty, and no line break
// after the last. The tests compare this text in full and count the breaks in the other.
const wchar_t* const helpEnglish =
    L"1. Choose the image of YOUR Duskmere disc (USA edition, .gdi or .chd).\n"
    L"2. Choose the install folder. The game goes to <folder>\\Duskmere.\n"
    L"3. Click Recompile. The program checks the edition, translates the game to C++, compiles, tests and installs it.\n"
    L"\n"
    L"Without Visual Studio, tick the portable compiler (downloaded once).\n"
    L"In the game: F1 opens the settings, Alt+Enter toggles fullscreen.\n"
    L"Do not share the installed folder: the files in data\\ come from your disc.";

// Builds the table; in each pair the Portuguese text comes first, and swapping the two would swap
// the languages without a compile error. If a key is listed twice, the map keeps one entry and
// silently drops the other. Some texts carry their own spacing, which text() does not trim: "done"
// ends in a line break, "saves.portable" in a space, and "err.detail" starts with two line breaks.
// Accented letters stand unescaped, so the compiler must read this file in the encoding it is
// saved in.
TextTable makeTable() {
    return {
        {"title", {L"Duskmere Recompiler", L"Duskmere Recompiler"}},
        {"intro", {L"Cria uma versão nativa de Duskmere para Windows a partir do SEU disco (edição USA, imagem .gdi ou .chd).", L"Builds a native Windows version of Duskmere from YOUR disc (USA edition, .gdi or .chd image)."}},
        {"language", {L"Idioma", L"Language"}},
        {"disc", {L"Imagem do disco", L"Disc image"}},
        {"folder", {L"Pasta de instalação", L"Install folder"}},
        {"browse", {L"Procurar...", L"Browse..."}},
        {"portable", {L"Modo portátil: saves na pasta do jogo", L"Portable mode: saves in the game folder"}},
        {"saves.portable", {L"Os saves ficam em: ", L"Saves go to: "}},
        {"saves.documents", {L"Os saves ficam em: Documentos\\Vellport\\Duskmere\\saves", L"Saves go to: Documents\\Vellport\\Duskmere\\saves"}},
        {"compiler", {L"Usar o compilador portátil (baixa Zig, CMake e Ninja, cerca de 125 MB)", L"Use the portable compiler (downloads Zig, CMake and Ninja, about 125 MB)"}},
        {"compiler.vs", {L"Visual Studio encontrado: o compilador portátil é opcional.", L"Visual Studio found: the portable compiler is optional."}},
        {"compiler.novs", {L"Visual Studio não encontrado: use o compilador portátil.", L"Visual Studio not found: use the portable compiler."}},
        {"recompile", {L"Recompilar", L"Recompile"}},
        {"cancel", {L"Cancelar", L"Cancel"}},
        {"open", {L"Abrir pasta", L"Open folder"}},
        {"play", {L"Jogar", L"Play"}},
        {"help", {L"Ajuda", L"Help"}},
        {"details", {L"Detalhes para diagnóstico", L"Details for diagnosis"}},
        {"ready", {L"Pronto para recompilar.", L"Ready to recompile."}},
        {"step.validate", {L"Conferindo os arquivos", L"Checking the inputs"}},
        {"step.toolchain", {L"Preparando o compilador", L"Preparing the compiler"}},
        {"step.disc", {L"Lendo o disco", L"Reading the disc"}},
        {"step.identity", {L"Conferindo a edição do jogo", L"Checking the game edition"}},
        {"step.extract", {L"Extraindo os arquivos do jogo", L"Extracting the game files"}},
        {"step.recompile", {L"Traduzindo o jogo para C++", L"Translating the game to C++"}},
        {"step.configure", {L"Preparando a compilação", L"Preparing the build"}},
        {"step.compile", {L"Compilando o jogo", L"Compiling the game"}},
        {"step.package", {L"Empacotando", L"Packaging"}},
        {"step.verify", {L"Testando o jogo", L"Testing the game"}},
        {"step.install", {L"Instalando", L"Installing"}},
        {"step.done", {L"Concluído", L"Done"}},
        {"done", {L"Duskmere foi instalado em:\n", L"Duskmere was installed in:\n"}},
        {"cancelled", {L"Recompilação cancelada. A instalação anterior não foi alterada.", L"Recompilation cancelled. The previous installation was not changed."}},
        {"err.disc", {L"Não foi possível usar a imagem do disco. Confira se é a edição USA de Duskmere em .gdi ou .chd e se o arquivo está completo.", L"The disc image could not be used. Check that it is the USA edition of Duskmere as .gdi or .chd and that the file is complete."}},
        {"err.toolchain", {L"Nenhum compilador disponível. Marque \"Usar o compilador portátil\" ou instale o Visual Studio com \"Desenvolvimento para desktop com C++\". Se o download falhou, confira a internet.", L"No compiler available. Tick \"Use the portable compiler\" or install Visual Studio with \"Desktop development with C++\". If the download failed, check the internet connection."}},
        {"err.compile", {L"A compilação do jogo falhou.", L"Compiling the game failed."}},
        {"err.chdman", {L"Falta o chdman.exe ao lado do Duskmere-Recompiler.exe (ele lê imagens .chd). Use o pacote completo do Recompiler ou uma imagem .gdi.", L"chdman.exe is missing next to Duskmere-Recompiler.exe (it reads .chd images). Use the complete Recompiler package or a .gdi image."}},
        {"err.verify", {L"O jogo compilado não passou no teste de imagem e som.", L"The compiled game did not pass the picture and sound test."}},
        {"err.install", {L"Não foi possível instalar na pasta escolhida. Feche o jogo se ele estiver aberto, confira as permissões e o espaço livre.", L"The game could not be installed in the chosen folder. Close the game if it is running and check permissions and free space."}},
        {"err.busy", {L"Outra recompilação está em andamento nesta pasta de instalação. Espere ela terminar ou escolha outra pasta.", L"Another build is running in this install folder. Wait for it to finish or choose another folder."}},
        {"err.detail", {L"\n\nDetalhes para diagnóstico: ", L"\n\nDetails for diagnosis: "}},
        {"need.disc", {L"Escolha a imagem do disco.", L"Choose the disc image."}},
        {"need.folder", {L"Escolha a pasta de instalação.", L"Choose the install folder."}},
        {"existing", {L"Já existe uma instalação nesta pasta. Ela será substituída; os saves, os controles e as configurações são mantidos. Continuar?", L"There is an installation in this folder. It will be replaced; saves, controls and settings are kept. Continue?"}},
        {"helptext", {helpPortuguese, helpEnglish}},
    };
}

} // namespace

const TextTable& textTable() {
    // Initialised once even if several threads arrive together. It is not modified afterwards, so
    // lookups need no lock and the returned reference stays good until the process winds down.
    static const TextTable table = makeTable();
    return table;
}

void setEnglish(bool value) { english.store(value); }

bool englishSelected() { return english.load(); }

std::wstring text(const std::string& key) {
    // The table is const, so the lookup has to be find(): operator[] would add an empty entry for
    // an unknown key.
    const TextTable& table = textTable();
    const auto found = table.find(key);
    if (found == table.end()) {
        std::wstring widened;
        // Each byte becomes one character; going through unsigned char keeps bytes above 0x7F from
        // turning into large values where char is signed.
        for (const char c : key) widened += static_cast<wchar_t>(static_cast<unsigned char>(c));
        return widened;
    }
    return englishSelected() ? found->second.second : found->second.first;
}

// The names that builder::stepName returns are therefore part of the table's keys. Renaming a step
// there without its "step." entry here makes the window show the bare key, such as "step.compile".
std::wstring stepText(builder::Step step) { return text(std::string("step.") + builder::stepName(step)); }

// Searching backwards from position 0 can match only at the start, which makes this a prefix test.
// "pt-PT" gives 0 and so false; "en-US", "PT-BR" and the empty name give npos and so true.
bool isEnglishLanguage(const std::wstring& languageName) { return languageName.rfind(L"pt", 0) != 0; }

std::wstring chooseStartLanguage(const std::wstring& saved, const std::optional<std::wstring>& option,
                                 unsigned short displayLanguageId) {
    // Tests whether an option was given, not whether it has text: an empty option is returned as
    // it is and hides the saved name.
    if (option) return *option;
    if (!saved.empty()) return saved;
    constexpr unsigned short portuguese = 0x16;
    // The low ten bits of a Windows language identifier are the primary language and the upper six
    // the regional variant. For 0x0816 the mask leaves 0x016, a match; for 0x0409 it leaves 0x009,
    // which gives English.
    return (displayLanguageId & 0x3FF) == portuguese ? L"pt-BR" : L"en-US";
}

} // namespace dm::gui
