#pragma once

namespace engine {
class Engine;
}
class MainGameLoop;
class MainMenuManager;

// The scene's controllers, for whoever draws or drives the game (they live as long as the
// scene).
struct GameScene {
    MainMenuManager* menu = nullptr;
    MainGameLoop* round = nullptr;
};

// Builds the game's one scene: the diagnostics hook, the menu controller with its audio
// players and built-in catalogs, every menu page and the round's screens. The start-up runs
// in the first frame after it.
GameScene buildGameScene(engine::Engine& engine);
