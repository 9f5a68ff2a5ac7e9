/*
 * Runs the player page in two steps that both work on the shared Globals::playerList: a count is
 * typed and checked, then names are taken one at a time. curPlayerNum is the slot being named;
 * SetNameScreen stores its name, moves on and calls EnterNameScreen again until the typed count is
 * reached. The count is read from countField again at each step, so that field has to keep its
 * text while names are entered.
 */
#include "menu/playerScript.h"

#include <charconv>
#include <memory>

#include "engine/Analytics.h"
#include "engine/Sequence.h"
#include "round/RoundHelpers.h"
#include "state/Globals.h"
#include "state/player.h"

using roundui::setShown;

namespace {
constexpr int kMinPlayers = 1;
constexpr int kMaxPlayers = 9;
constexpr float kNameFontSize = 28;

// from_chars stops at the first character it can't use, so comparing ptr with end is what refuses
// "4x". Leading spaces and a plus sign are refused too, and a number too large for int32_t comes
// back through ec. "-3" does parse; the range is left to acceptedCount.
std::optional<int32_t> parseDecimal(const std::string& text) {
    int32_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}
} // namespace

std::string playerScript::defaultName(int32_t index) {
    return "Player " + std::to_string(index + 1);
}

std::optional<int32_t> playerScript::acceptedCount(const std::string& text) {
    auto n = parseDecimal(text);
    if (!n || *n < kMinPlayers || *n > kMaxPlayers) return std::nullopt;
    return n;
}

// Gives 0 for a missing field or text that is no number, and doesn't check the range: "12" gives
// 12.
int32_t playerScript::typedCount() const {
    return countField ? parseDecimal(countField->text).value_or(0) : 0;
}

void playerScript::setPlayerScreen() {
    engine::Analytics::event("play");
    setShown(numberPlayerSuportedUI, false);
    curPlayerNum = 0;
    // The players stay in the list with their names, so a second game can offer them again; just
    // their results are reset.
    for (auto& p : Globals::playerList) {
        p->curScore = 0;
        p->totalScore = 0;
        p->isFinished.store(false, std::memory_order_release);
    }
    setShown(countPanel, true);
    setShown(namePanel, false);
    if (countField)
        countField->text =
            Globals::playerList.empty() ? "2" : std::to_string(Globals::playerList.size());
}

void playerScript::validateNumOfPlayers() {
    if (countField && acceptedCount(countField->text))
        EnterNameScreen();
    else
        setShown(numberPlayerSuportedUI, true);
}

void playerScript::numberPlayersSupportedOff() {
    setShown(numberPlayerSuportedUI, false);
}

void playerScript::EnterNameScreen() {
    totalNumPlayers = typedCount();
    setShown(countPanel, false);
    setShown(namePanel, true);
    // Tells a player kept from an earlier game from a new slot. With two players stored and
    // curPlayerNum at 2, the prompt is "Player 3".
    const bool exists =
        curPlayerNum >= 0 && static_cast<size_t>(curPlayerNum) < Globals::playerList.size();
    if (playerText)
        playerText->text =
            exists ? Globals::playerList[curPlayerNum]->playerName : defaultName(curPlayerNum);
    // The field starts empty, so leaving it empty means accepting the name shown in the prompt.
    if (playerName) {
        playerName->text.clear();
        playerName->fontSize = kNameFontSize;
    }
    if (backgroundText) {
        backgroundText->fontSize = kNameFontSize;
        backgroundText->text = playerText ? playerText->text : defaultName(curPlayerNum);
    }
}

void playerScript::SetNameScreen() {
    // A name is taken as typed; only the empty text counts as empty.
    const std::string typed = playerName ? playerName->text : std::string();
    if (static_cast<size_t>(curPlayerNum) >= Globals::playerList.size()) {
        auto p = std::make_shared<player>();
        p->playerName = typed.empty() ? defaultName(curPlayerNum) : typed;
        Globals::playerList.push_back(p);
    } else if (!typed.empty()) {
        Globals::playerList[curPlayerNum]->playerName = typed;
    }
    // Advances before the comparison below: with 3 typed, storing the third name makes this 3, and
    // 3 < 3 ends the entry.
    ++curPlayerNum;
    playerCount = typedCount();
    setShown(countPanel, false);
    setShown(namePanel, true);

    if (curPlayerNum < playerCount) {
        EnterNameScreen();
        return;
    }
    // Drops players left over from a larger game: 5 stored and 3 typed removes the last two. The
    // max keeps a negative count from turning into a huge size_t.
    while (Globals::playerList.size() > static_cast<size_t>(std::max(playerCount, 0)))
        Globals::playerList.pop_back();
    // Called last, when the list has its final length. Calling an empty std::function would throw,
    // hence the test.
    if (namesEntered) namesEntered();
}

// Names each Ref field of the class; a Ref added to the header has to be added here as well to be
// remapped.
void playerScript::remapReferences(const engine::CloneMap& map) {
    roundui::remapRefs(map, countPanel, namePanel, countField, playerName, playerText,
                       backgroundText, numberPlayerSuportedUI);
}
