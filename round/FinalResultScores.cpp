/*
 * Turns each player's summed score into an average per question, ranks the players and writes
 * names and scores into the rows. textList ties the steps together: the laid-out label sets go in
 * first, the cloned ones after them, and entry j then receives the player ranked j. In each set,
 * label 0 is the place, 1 the name and 2 the score.
 */
#include "round/FinalResultScores.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/Analytics.h"
#include "round/RoundHelpers.h"
#include "round/ScoreRowText.h"
#include "state/Globals.h"
#include "state/Subsection.h"
#include "state/player.h"

namespace {
// The row that holds a place label.
void setRowShown(const engine::Ref<engine::Text>& placeLabel, bool shown) {
    if (placeLabel && placeLabel->gameObject().parent())
        placeLabel->gameObject().parent()->setActive(shown);
}
} // namespace

void FinalResultScores::showScores() {
    textList.clear();
    const size_t questions = Globals::currentQuiz ? Globals::currentQuiz->questionList.size() : 0;
    // The average replaces the sum in place: 240 over 3 questions becomes 80, and another call
    // would divide that again.
    for (auto& p : Globals::playerList)
        if (questions > 0) p->totalScore = p->totalScore / static_cast<float>(questions);

    // The ranking orders a copy: the player list keeps its entry order.
    auto ranking = Globals::playerList;
    std::stable_sort(ranking.begin(), ranking.end(),
                     [](const auto& a, const auto& b) { return a->totalScore > b->totalScore; });

    for (auto* laidOut : {&array1, &array2, &array3})
        if (*laidOut) textList.push_back((*laidOut)->returnList());
    // Brings back second and third place rows that an earlier, smaller ranking hid.
    for (size_t j = 1; j < textList.size(); ++j)
        setRowShown(textList[j][0], true);

    // Further places are made anew each time.
    for (auto& row : rows)
        if (row) row->destroy();
    rows.clear();
    roundui::setShown(rowTemplate, true);
    // Signed on purpose of the subtraction: two players give -1 and no clones, where size_t would
    // wrap. Five give 2, labelled 4th and 5th.
    const int further = static_cast<int>(ranking.size()) - 3;
    for (int i = 0; i < further && rowTemplate; ++i) {
        auto clone = engine::GameObject::instantiate(*rowTemplate, rowTemplate->parent());
        if (auto* row = clone->getComponentInChildren<ScoreRowText>(true)) {
            auto labels = row->returnList();
            if (labels[0]) labels[0]->text = std::to_string(i + 4) + "th";
            textList.push_back(labels);
        }
        rows.emplace_back(clone.get());
        clone->setActive(true);
    }
    roundui::setShown(rowTemplate, false);

    for (size_t j = 0; j < ranking.size() && j < textList.size(); ++j) {
        if (textList[j][1]) textList[j][1]->text = ranking[j]->playerName;
        if (textList[j][2]) textList[j][2]->text = roundui::formatScore(ranking[j]->totalScore);
    }
    // Only laid-out rows can be left over, as clones are made per player; with two players, index
    // 2 is hidden.
    for (size_t j = ranking.size(); j < 3 && j < textList.size(); ++j)
        setRowShown(textList[j][0], false);

    engine::Analytics::event("finish");
}

void FinalResultScores::remapReferences(const engine::CloneMap& map) {
    roundui::remapRefs(map, array1, array2, array3, rowTemplate);
}
