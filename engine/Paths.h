#pragma once
#include <filesystem>
#include <string>

namespace engine {

// The folders of the game.
//   persistent data (catalog, settings, user sounds, log, crash reports):
//     --data-dir DIR  >  $SOUNDALIKE_DATA_DIR  >  $XDG_DATA_HOME/soundalike
//     >  $HOME/.local/share/soundalike
//   application data (the installed share folder): setAppDataDir() or the build's default.
class Paths {
  public:
    static std::filesystem::path persistentDataPath(); // created on first use
    static std::filesystem::path dataPath();
    static void setDataDir(std::filesystem::path dir); // empty: back to the default order
    static void setAppDataDir(std::filesystem::path dir);
    // Takes "--data-dir DIR" / "--data-dir=DIR" out of argv (argc updated). Returns false and
    // leaves everything as it was when the option has no value.
    static bool parseArgs(int& argc, char** argv);
    // The default order without the --data-dir override (for tests of the lookup).
    static std::filesystem::path defaultPersistentDataPath();
};

} // namespace engine
