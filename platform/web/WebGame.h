#pragma once

namespace platform {

// Plays the game in the page's canvas until the page goes. Returns at once: the browser runs
// the frames. The data folder must be mounted and loaded from the browser's storage first
// (the page's script does that before it starts the program).
void runWebGame();

} // namespace platform
