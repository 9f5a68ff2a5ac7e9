#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Desktop.h"

// Plays the game in the window the way a person does: reads which controls are on screen (the
// game's --ui-map file), moves the pointer onto one and clicks, types on the keyboard.
class GameDriver {
  public:
    struct Control {
        std::string kind, name, path, label;
        std::vector<std::vector<std::string>> around; // texts on it, its parent, grandparent
        float x = 0, y = 0, width = 0, height = 0;
        bool enabled = true; // drawn faded when false: a press would do nothing yet
    };
    GameDriver(Desktop& desktop, std::filesystem::path uiMap)
        : desktop_(desktop), map_(std::move(uiMap)) {}

    std::vector<Control> controls() const;
    // The texts on screen, and whether the microphone is open.
    std::vector<std::string> texts() const;
    bool capturing() const;
    bool waitForText(const std::string& text, bool shown,
                     std::chrono::milliseconds limit = std::chrono::seconds(20)) const;
    // The first shown control with that name (any when `text` is empty) showing `text`: on
    // itself first, then on its parent (its tile or row), then one level further.
    std::optional<Control> find(const std::string& name, const std::string& text = "") const;
    std::optional<Control>
    waitFor(const std::string& name, const std::string& label = "",
            std::chrono::milliseconds limit = std::chrono::seconds(20)) const;
    bool waitGone(const std::string& name,
                  std::chrono::milliseconds limit = std::chrono::seconds(20)) const;
    // Waits for the control to show and to be able to act, clicks its middle and parks the
    // pointer again; false if it never did.
    bool press(const std::string& name, const std::string& label = "");
    // Clicks into the text field, types the text and confirms it with Enter.
    bool type(const std::string& field, const std::string& text);

    // --- steps of a game, as a player does them ------------------------------------------
    // On the player page: the number of players and each name.
    bool enterPlayers(const std::vector<std::string>& names);
    // From the category page: a random game of `sounds` sounds of the category.
    bool startRandomGame(const std::string& category, int sounds,
                         const std::function<void()>& onSetUpPage = {});
    // One sound: every player, in turn, listens to the original (for `listen`), records for
    // `seconds` and passes on.
    bool playTurn(const std::vector<std::string>& players, std::chrono::milliseconds listen,
                  std::chrono::milliseconds seconds,
                  const std::function<void(int player)>& whileRecording = {});
    // From the main page: the accuracy selector moved to `accuracy` and saved.
    bool setAccuracy(const std::string& accuracy);

    // What the last failed step missed.
    const std::string& problem() const { return problem_; }

  private:
    Desktop& desktop_;
    std::string problem_;
    std::filesystem::path map_;
};
