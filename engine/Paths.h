#pragma once
#include <filesystem>
#include <string>

namespace engine {

// The folders of the game.
//   persistent data (catalog, settings, user sounds):
//     --data-dir DIR  >  $SOUNDALIKE_DATA_DIR  >  $XDG_DATA_HOME/soundalike
//     >  $HOME/.local/share/soundalike
//   state (the log, the usage events, the crash reports):
//     setStateDir()  >  $XDG_STATE_HOME/soundalike  >  $HOME/.local/state/soundalike
//   application data (the installed share folder): setAppDataDir(), else the share folder
//     where the install put it from the executable's folder ("../share/soundalike" from
//     /usr/games), else the configured prefix's.
class Paths {
  public:
    static std::filesystem::path persistentDataPath(); // created on first use
    static std::filesystem::path dataPath();
    // A file or folder of the installed share root ("icons/hicolor/..."), found beside the
    // executable's folder first, else under the configured prefix.
    static std::filesystem::path installedPath(const std::filesystem::path& relative);
    static std::filesystem::path statePath();           // created on first use
    static void setStateDir(std::filesystem::path dir); // empty: back to the default order
    static std::filesystem::path defaultStatePath();
    // Moves the logs and crash reports that earlier versions kept in the data folder into the
    // state folder, where none are yet (the first start of this version).
    static void moveOldLogs();
    static void setDataDir(std::filesystem::path dir); // empty: back to the default order
    static void setAppDataDir(std::filesystem::path dir);
    // The default order without the --data-dir override (for tests of the lookup).
    static std::filesystem::path defaultPersistentDataPath();
};

} // namespace engine
