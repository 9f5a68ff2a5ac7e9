#include "platform/imgui/ControlReadiness.h"

#include "audio/AudioRecorder.h"
#include "platform/imgui/ShownRound.h"
#include "round/MainGameLoop.h"
#include "state/ControlGuards.h"
#include "state/Globals.h"

namespace platform {

using engine::GameObject;

namespace {

// The round's done control can act once the player has recorded and nothing records.
bool doneCanAct() {
    const MainGameLoop* loop = shownRound();
    if (!loop || Globals::isRecording) return false;
    const auto i = static_cast<std::size_t>(loop->playerIndex);
    return loop->playerIndex >= 0 && i < loop->records.size() && loop->records[i] &&
           loop->records[i]->soundRecorded;
}

// A slot's play button does nothing while its own slot records.
bool playCanAct(const engine::Button& button) {
    for (const GameObject* o = &button.gameObject(); o; o = o->parent())
        if (const auto* slot = o->getComponent<AudioRecorder>()) return !slot->isRecording;
    return true;
}

} // namespace

bool canAct(const engine::Button& button) {
    if (!button.interactable) return false;
    // A guarded control is disabled while its handler would drop the press (a turn's record
    // button while the phone is handed over, a category's page while it is rebuilt).
    if (ControlGuards::held(button.operation)) return false;
    if (button.operation == "TransitionPlayer") return doneCanAct();
    if (button.operation == "play" || button.operation == "playCat") return playCanAct(button);
    return true;
}

} // namespace platform
