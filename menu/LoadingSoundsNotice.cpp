/*
 * Shows how many of the user's stored sounds are attached: show() opens the strip, and update()
 * rewrites the count until the loader is done, then hides it.
 */
#include "menu/LoadingSoundsNotice.h"

#include "engine/Object.h"

std::string LoadingSoundsNotice::text(int attached, int inAll) {
    return "Loading your sounds\u2026 " + std::to_string(attached) + " of " + std::to_string(inAll);
}

void LoadingSoundsNotice::show() {
    if (!SavedSoundLoader::loading()) return;
    // The count is written before the strip appears, so an old one is not seen.
    refresh();
    gameObject().setActive(true);
}

void LoadingSoundsNotice::update() {
    if (!SavedSoundLoader::loading()) {
        gameObject().setActive(false);
        return;
    }
    refresh();
}

void LoadingSoundsNotice::refresh() {
    if (message)
        message->text =
            text(SavedSoundLoader::userSoundsAttached(), SavedSoundLoader::userSoundsInAll());
}
