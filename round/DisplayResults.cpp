// The per-turn results: wait for every score of the sound, then fill the rows, best first.
#include <algorithm>
#include <string>

#include "audio/AudioRecorder.h"
#include "audio/MenuMusic.h"
#include "engine/Analytics.h"
#include "round/MainGameLoop.h"
#include "round/RoundHelpers.h"
#include "round/ScoreRowText.h"
#include "state/Globals.h"
#include "state/player.h"
#include "store/GameState.h"

// Runs as a coroutine that suspends on each unfinished player in turn, then ranks everyone by
// curScore and fills the rows before the results are shown. The list is copied, but its elements
// still point at the shared players, so the playerIndex set while waiting is what the rows read
// later. The first run with tutorialFinished unset also sets it and saves the settings.
engine::Sequence MainGameLoop::DisplayResults() {
    engine::Analytics::event("results");
    if (music) music->TurnBackgroundAudioOnRestart();

    const auto players = Globals::playerList;
    for (size_t i = 0; i < players.size(); ++i) {
        const auto p = players[i];
        if (!p->isFinished.load(std::memory_order_acquire))
            roundui::setShown(calculatingScoresUI, true);
        auto scored =
            engine::waitUntil([p] { return p->isFinished.load(std::memory_order_acquire); });
        co_await scored;
        // Taken before the sort, so a row's playerNumber is the place in the player list, not the
        // rank.
        p->playerIndex = static_cast<int32_t>(i);
    }
    roundui::setShown(calculatingScoresUI, false);

    // The ranking orders a copy: records[i] stays player i's slot for the next sound.
    auto ranking = players;
    // Stable, so ties keep list order: scores 70, 90, 70 rank players 1, 0, 2 as places 1, 2, 3.
    std::stable_sort(ranking.begin(), ranking.end(),
                     [](const auto& a, const auto& b) { return a->curScore > b->curScore; });

    for (size_t a = 0; a < scoreRows.size() && a < ranking.size(); ++a) {
        roundui::setShown(scoreRowTemplate, false);
        roundui::setShown(scoreRowTemplate, true);
        const auto& p = ranking[a];
        if (!scoreRows[a]) continue;
        if (auto* row = scoreRows[a]->getComponentInChildren<ScoreRowText>(true)) {
            if (row->playerRankText) row->playerRankText->text = std::to_string(a + 1);
            if (row->scoreText) row->scoreText->text = roundui::formatScore(p->curScore);
            if (row->playerText) row->playerText->text = p->playerName;
            row->playerNumber = p->playerIndex;
        }
        if (auto* slot = scoreRows[a]->getComponentInChildren<AudioRecorder>(true))
            slot->soundRecorded = p->curAudioRecord ? p->curAudioRecord->soundRecorded : nullptr;
        roundui::setShown(scoreRowTemplate, false);
    }
    // A null row skips the hide at the end of its pass, so the template is hidden again here.
    roundui::setShown(scoreRowTemplate, false);
    roundui::setShown(currentResultsUI, true);

    if (!Globals::tutorialFinished) {
        Globals::tutorialFinished = true;
        GameState::tell(GameState().SaveGameSettings());
    }
}
