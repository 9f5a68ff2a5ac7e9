#pragma once
#include <string>
#include <vector>

// What the `soundalike` command was asked to do.
struct CommandLine {
    bool help = false;
    bool version = false;
    bool fullscreen = false;
    bool listDevices = false;
    bool headless = false;
    std::string dataDir;
    // Everything after --headless, for the headless runner (its own --data-dir included).
    std::vector<std::string> headlessArgs;
    // Options for tests and measurements.
    std::string screenshotDir; // F12 saves a picture of the window here
    std::string uiMapFile;     // where the shown controls and their screen boxes are written
    std::string statsFile;     // frame timings written at exit
    std::string error;         // set when the arguments cannot be understood

    static CommandLine parse(int argc, const char* const* argv);
};

extern const char* const kUsage;
