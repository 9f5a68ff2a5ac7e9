#pragma once

#include <string>

namespace engine {
class GameObject;
}
class AudioRecorder;
class MainGameLoop;
class playerScript;
class FinalResultScores;

// The round's screens: the recording screen with its slot template, the transition panels,
// the per-turn results with their row template, the final ranking, the calculating notice and
// the leave confirmation. Every control is a Button named for the operation it calls.
struct RoundLayout {
    engine::GameObject* root = nullptr;
    MainGameLoop* loop = nullptr;
    FinalResultScores* finalScores = nullptr;
};

// Builds the round's screens under parent (nullptr: a scene root), all panels hidden. The
// round's players (the original sound's and the last-played) and the next-player panel come
// from the menu's part of the scene through Globals.
RoundLayout buildRoundLayout(engine::GameObject* parent);

// One recording slot: its own audio player, a record button (unless withRecordButton is false)
// and a play button with their images and animation players, and the next arrow. The sound
// popup's slot names its buttons "recordCat" and "playCat".
AudioRecorder& buildRecorderSlot(const std::string& name, engine::GameObject* parent,
                                 bool withRecordButton, const char* recordOperation = "record",
                                 const char* playOperation = "play");

// The player page (count, then one name per player); the menu shows it as its player page.
struct PlayerPageLayout {
    engine::GameObject* page = nullptr;
    playerScript* players = nullptr;
};
PlayerPageLayout buildPlayerPage(engine::GameObject* parent);

// Where the round's screens and the player page put their elements and how they look (set
// after they are built; scene/RoundScreensLayout.cpp).
void placeRoundScreens(engine::GameObject& round);
void placePlayerPage(engine::GameObject& page);
