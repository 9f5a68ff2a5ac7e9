#pragma once
#include <string>

namespace platform {

struct GameOptions {
    bool fullscreen = false;
    std::string screenshotDir;
    std::string uiMapFile;
    std::string statsFile;
};

// Opens the window and the audio devices and plays the game until the window closes.
// Returns the process exit code; a start-up failure prints one line to stderr.
int runGame(const GameOptions& options);

// Prints the audio output and capture devices; returns the exit code.
int listAudioDevices();

} // namespace platform
