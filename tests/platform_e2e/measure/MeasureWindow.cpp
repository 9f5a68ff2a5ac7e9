// A measuring run of the real window under Xvfb: the time from launch to the first drawn main
// page, and the frame rate and longest frame while four players' imitations are scored at
// Detailed accuracy. Prints one "key value" line per figure.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../AudioCheck.h"
#include "../Desktop.h"
#include "../GameDriver.h"
#include "scene/sounds/CatalogSounds.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Plays one game through the real window, with a generated sound fed to the app as its microphone,
// and passes on the app's own figures. The directory is the channel between the two processes: raw
// audio in both directions, the map of the controls that GameDriver reads, and the statistics,
// which are read back after the window has closed. A step that fails ends the run with 1 before a
// figure is printed.
int main(int argc, char** argv) {
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "sa-measure";
    // The directory given as the first argument is emptied here, so it must hold nothing worth
    // keeping.
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    for (const auto& s : sounds::defaultCatalogSounds())
        if (s.name == "Cuckoo") writeRawFloats(dir / "microphone.raw", s.generate());
    Desktop desktop;
    if (!desktop.ok()) {
        std::fprintf(stderr, "measure: Xvfb did not start\n");
        return 1;
    }
    // The display already runs at this point, so its start is not part of the launch time.
    const auto launched = std::chrono::steady_clock::now();
    desktop.launch({"--data-dir", (dir / "data").string(), "--stats", (dir / "stats.txt").string(),
                    "--ui-map", (dir / "ui.json").string()},
                   {{"SDL_AUDIODRIVER", "disk"},
                    {"SDL_DISKAUDIOFILE", (dir / "speakers.raw").string()},
                    {"SDL_DISKAUDIOFILEIN", (dir / "microphone.raw").string()}});
    desktop.xdotool("search --sync --onlyvisible --name Soundalike windowmove %1 0 0");
    GameDriver game(desktop, dir / "ui.json");
    if (!game.waitFor("setMenu", "Play", 30s)) {
        std::fprintf(stderr, "measure: the main page never showed\n");
        return 1;
    }
    const double seen =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - launched).count();
    desktop.parkPointer();
    const std::vector<std::string> players = {"Ann", "Bob", "Cy", "Di"};
    std::string failed;
    // The chain stops at the first step that fails, so the text names that step and the later ones
    // are not tried.
    if (!game.setAccuracy("Detailed"))
        failed = "setting the accuracy";
    else if (!game.press("setMenu", "Play") || !game.enterPlayers(players))
        failed = "entering the players";
    else if (!game.startRandomGame("Animals", 1))
        failed = "starting the game";
    else if (!game.playTurn(players, 2000ms, 3000ms))
        failed = "the turn";
    else if (!game.waitFor("changeState", "", 120s))
        failed = "waiting for the results";
    std::this_thread::sleep_for(2s);
    const int rc = desktop.close();
    if (!failed.empty() || rc != 0) {
        std::fprintf(stderr, "measure: the game did not play through: %s %s (exit %d)\n",
                     failed.c_str(), game.problem().c_str(), rc);
        return 1;
    }
    // Seconds to milliseconds: 1.234 s prints as 1234.
    std::printf("launch_to_main_page_seen_ms %.0f\n", seen * 1000);
    std::ifstream stats(dir / "stats.txt");
    std::string line;
    while (std::getline(stats, line))
        std::printf("%s\n", line.c_str());
    return 0;
}
