#include "app/CommandLine.h"

#include <string_view>

const char* const kUsage = R"(Usage: soundalike [OPTION]...
A party game: imitate the sound, the game scores how close you came.

  --data-dir DIR     keep the catalog, settings and recordings in DIR
                     (default $SOUNDALIKE_DATA_DIR, else $XDG_DATA_HOME/soundalike)
  --fullscreen       start in full screen (F11 switches at any time)
  --list-devices     print the audio output and capture devices and exit
  --headless ...     run without a window (see the README: --script FILE, --dump-scene)
  --help             show this help and exit
  --version          show the version and exit

Options for tests and measurements:
  --screenshot-dir DIR  F12 saves a PNG picture of the window into DIR
  --ui-map FILE         keep FILE listing the shown controls with their screen boxes
  --stats FILE          write frame timings to FILE at exit
)";

CommandLine CommandLine::parse(int argc, const char* const* argv) {
    CommandLine c;
    auto valueOf = [&](int& i, std::string_view option, std::string& into) {
        if (i + 1 >= argc) {
            c.error = std::string(option) + " needs a value";
            return;
        }
        into = argv[++i];
        if (into.empty()) c.error = std::string(option) + " needs a non-empty value";
    };
    for (int i = 1; i < argc && c.error.empty(); ++i) {
        const std::string_view a = argv[i];
        if (a == "--headless") {
            c.headless = true;
            c.headlessArgs.assign(argv + i + 1, argv + argc);
            break;
        } else if (a == "--help" || a == "-h") {
            c.help = true;
        } else if (a == "--version") {
            c.version = true;
        } else if (a == "--fullscreen") {
            c.fullscreen = true;
        } else if (a == "--list-devices") {
            c.listDevices = true;
        } else if (a == "--data-dir") {
            valueOf(i, a, c.dataDir);
        } else if (a == "--screenshot-dir") {
            valueOf(i, a, c.screenshotDir);
        } else if (a == "--ui-map") {
            valueOf(i, a, c.uiMapFile);
        } else if (a == "--stats") {
            valueOf(i, a, c.statsFile);
        } else {
            c.error = "unknown option '" + std::string(a) + "'";
        }
    }
    return c;
}
