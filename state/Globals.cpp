#include "state/Globals.h"

#include <string>

namespace {
template <size_t N> std::string pick(const char* const (&names)[N], int32_t v) {
    if (v >= 0 && static_cast<size_t>(v) < N) return names[v];
    return std::to_string(v);
}
} // namespace

std::string Globals::nameOf(Accuracy v) {
    static const char* const names[] = {"Basic", "Standard", "Detailed"};
    return pick(names, static_cast<int32_t>(v));
}

std::string Globals::nameOf(Difficulty v) {
    static const char* const names[] = {"Easy", "Medium", "Hard"};
    return pick(names, static_cast<int32_t>(v));
}

std::string Globals::nameOf(State v) {
    static const char* const names[] = {
        "Start",       "SoundTransition", "PlayerTransition", "FFTAnalysisTransition",
        "PlayerInput", "currentResults",  "endResults"};
    return pick(names, static_cast<int32_t>(v));
}

std::string Globals::nameOf(menuTab v) {
    static const char* const names[] = {
        "main", "categories", "editCategory", "chooseCat",   "GameSetup", "disabled",  "playerMenu",
        "help", "settings",   "credits",      "instruction", "tips",      "playerNum", "toRandom"};
    return pick(names, static_cast<int32_t>(v));
}
