#pragma once
#include <memory>
#include <string>

#include "store/GameState.h"

namespace engine {
class AudioClip;
class AudioSource;
class GameObject;
class Text;
} // namespace engine
class DefaultCatalog;

// What the screens hand to the shared state when the game starts.
struct StartingScene {
    DefaultCatalog* defaultCat = nullptr;
    DefaultCatalog* secretCat = nullptr;
    engine::GameObject* nextPlayerUI = nullptr;
    std::shared_ptr<engine::AudioClip> newSound;   // the clip of a sound not recorded yet
    std::shared_ptr<engine::AudioClip> emptySound; // the silent clip
    engine::AudioSource* origionalAudioSource = nullptr;
    engine::GameObject* diskErrorConfigUI = nullptr;
    engine::Text* diskErrorConfigTextUI = nullptr;
    // Shows the disk errors that the store hands on (Globals::tellDiskError).
    void (*tellDiskError)(const std::string& why) = nullptr;
};

// The game's start, in its two steps; the menu takes them when the scene starts.
namespace gameStart {

// Globals::Initialize, then the scene's references into the shared state and the
// loading-problem flag cleared.
void takeScene(const StartingScene& scene);

// The built-in entries 1 (new sound) and 2 (empty sound), each held ten times over by the
// game itself, then the catalog from the store, which starts loading the stored sounds.
GameState::Catalog openCatalog(const StartingScene& scene);

} // namespace gameStart
