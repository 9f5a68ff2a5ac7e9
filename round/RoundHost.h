#pragma once
#include <functional>

// What the round tells whoever hosts it (the menu, in the game), set where the scene is built.
// The host starts the round (MainGameLoop::startRound says whether it started) and is told
// when it is left.
struct RoundHost {
    enum class LeftFor {
        home,           // the home page
        chooseCategory, // the category choice, for another game with the same players
    };
    // The round was left: its screens are hidden and its state is back at the start.
    std::function<void(LeftFor)> roundLeft;
};
