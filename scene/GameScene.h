#pragma once

namespace engine {
class Engine;
}

// Builds the game's one scene: the diagnostics hook, the menu controller with its audio
// players and built-in catalogs, every menu page and the round's screens. The start-up runs
// in the first frame after it.
void buildGameScene(engine::Engine& engine);
