#include "builder/steps/installation_files.hpp"

#include "builder/config.hpp"
#include "builder/failure.hpp"
#include "builder/port/text_encoding.hpp"

#include <fstream>

namespace dm::builder {

std::string readmeText() {
    return std::string("Duskmere Recompiled - instalado pelo Duskmere-Recompiler\n") +
           "Controles: Enter = Start, Z = A, X = B, A = X, S = Y, setas = analogico, I/J/K/L = direcional, "
           "Esc = sair.\n" +
           "Som pelo dispositivo padrao do " + config::platformName + "; " + config::gameFileName +
           " --mute desliga o som.\n" + "Os arquivos em data" + config::folderSeparator +
           " vem do seu disco; nao distribua esta pasta.\n";
}

std::string savesChoiceText(SavesLocation saves) {
    const char* value = saves == SavesLocation::documents ? "documentos" : "instalacao";
    return std::string("# Duskmere: onde ficam os saves. \"instalacao\" = pasta save do jogo;\n") +
           "# \"documentos\" = " + config::documentsSavesFolder + ".\n" + "saves = \"" + value + "\"\n";
}

void writeTextFile(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::out | std::ios::trunc);
    out << text;
    out.close();
    if (!out) throw Failure("cannot write " + port::pathUtf8(file));
}

} // namespace dm::builder
