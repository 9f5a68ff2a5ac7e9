#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

// A virtual X display with the game running in it, and the pointer and keyboard of a player.
class Desktop {
  public:
    // Starts Xvfb with a screen of that size (the game's window fills a 540 x 960 one);
    // check ok().
    explicit Desktop(int width = 540, int height = 960);
    ~Desktop(); // ends the game (if running) and the display
    bool ok() const { return display_ >= 0; }
    std::string display() const { return ":" + std::to_string(display_); }

    // Starts the game with these arguments and extra environment variables.
    bool launch(const std::vector<std::string>& args,
                const std::map<std::string, std::string>& env);
    bool running();
    // Asks the game to close as a window manager would; returns its exit code or -1 on timeout.
    int close(std::chrono::seconds limit = std::chrono::seconds(10));

    // xdotool, with DISPLAY set; returns its exit status.
    int xdotool(const std::string& args) const;
    void click(float x, float y) const;
    void parkPointer() const; // in a corner where nothing reacts to hover
    void scrollDown() const;  // one notch of the wheel over the middle of the page

  private:
    int display_ = -1;
    int xvfbPid_ = -1;
    int gamePid_ = -1;
};

// Polls `done` every 50 ms until it holds or `limit` passes.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit);
