#pragma once
// The names in an installed game's folder, as players have them on disk: the
// game program reads its files by these names, the builder writes, carries
// over and runs them, the window program shows them. Plain constants with no
// dependencies, so that the builder and the window program include this
// header as it is.

namespace dm::game {

/// The folder the builder installs the game into, inside the folder the
/// player picks.
inline constexpr const char* kInstallFolder = "Duskmere";

/// The game program in that folder.
#ifdef _WIN32
inline constexpr const char* kGameProgram = "Duskmere.exe";
#else
inline constexpr const char* kGameProgram = "Duskmere";
#endif

/// The player's settings (written with comments when missing).
inline constexpr const char* kSettingsFile = "configuracoes.toml";
/// The player's key bindings (written with comments when missing).
inline constexpr const char* kControlsFile = "controles.txt";
/// Where the saves go, written by the builder when the player chose.
inline constexpr const char* kInstallationFile = "instalacao.toml";
/// The saves folder beside the game, when instalacao.toml keeps them there.
inline constexpr const char* kSavesFolder = "save";

/// What `Duskmere --verify` prints at the start of its line on standard
/// output once its first frame arrived; the builder looks for it.
inline constexpr const char* kVerifyOk = "verify ok";

} // namespace dm::game
