/*
 * Builds the Portuguese texts of the two files that the package step writes into the stage, with
 * the platform's names and folder separator filled in from config.
 */
#include "builder/steps/installation_files.hpp"

#include "builder/config.hpp"
#include "builder/port/text_encoding.hpp"
#include "game/installed_names.hpp"

namespace dm::builder {

std::string readmeText() {
    return std::string("Duskmere Recompiled - instalado pelo Duskmere-Recompiler\n") +
           "Controles: Enter = Start, Z = A, X = B, A = X, S = Y, setas = analogico, I/J/K/L = direcional, "
           "Esc = sair.\n" +
           "Som pelo dispositivo padrao do " + config::platformName + "; " + game::kGameProgram +
           " --mute desliga o som.\n" + "Os arquivos em data" + config::folderSeparator +
           " vem do seu disco; nao distribua esta pasta.\n";
}

std::string savesChoiceText(SavesLocation saves) {
    // Every value but documents gives instalacao, unchanged included, so the package step calls
    // this only when a choice was made.
    const char* value = saves == SavesLocation::documents ? "documentos" : "instalacao";
    return std::string("# Duskmere: onde ficam os saves. \"instalacao\" = pasta save do jogo;\n") +
           "# \"documentos\" = " + config::documentsSavesFolder + ".\n" + "saves = \"" + value + "\"\n";
}

} // namespace dm::builder
