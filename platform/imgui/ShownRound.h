#pragma once

class MainGameLoop;

namespace platform {

// The round whose turns the window draws: whose turn the pass card shows, and whether the
// turn's done control can act. Handed over by whoever builds the game's scene; none until
// then, and none once that round is gone.
void showRound(const MainGameLoop* round);
const MainGameLoop* shownRound();

} // namespace platform
