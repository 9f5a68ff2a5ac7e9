#include "platform/imgui/ElementPlayer.h"

#include "platform/imgui/ShownRound.h"
#include "round/MainGameLoop.h"
#include "round/ScoreRowText.h"
#include "state/Globals.h"
#include "state/player.h"

namespace platform {

using engine::GameObject;
using style::Role;

int playerOf(const PlacedItem& item) {
    if (item.styled && item.styled->player >= 0) return item.styled->player;
    if (item.role == Role::PassCard)
        if (const MainGameLoop* loop = shownRound()) return loop->playerIndex;
    const auto* t = item.o->getComponent<engine::Text>();
    // A results row knows its player; a row that shows another name (a podium place, whose
    // number is left at its start value) goes by the name it shows.
    if (const GameObject* row = item.o->parent())
        if (const auto* r = row->getComponent<ScoreRowText>(); r && t && r->playerText.get() == t)
            if (r->playerNumber >= 0 &&
                static_cast<std::size_t>(r->playerNumber) < Globals::playerList.size() &&
                Globals::playerList[r->playerNumber] &&
                Globals::playerList[r->playerNumber]->playerName == t->text)
                return r->playerNumber;
    if (t)
        for (std::size_t i = 0; i < Globals::playerList.size(); ++i)
            if (Globals::playerList[i] && Globals::playerList[i]->playerName == t->text)
                return static_cast<int>(i);
    return -1;
}

} // namespace platform
