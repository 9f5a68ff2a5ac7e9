#include "menu/LoadingSoundsNotice.h"

#include "engine/Engine.h"

std::string LoadingSoundsNotice::text(int attached, int inAll) {
    return "Loading your sounds\u2026 " + std::to_string(attached) + " of " + std::to_string(inAll);
}

void LoadingSoundsNotice::show() {
    auto* e = engine::Engine::instance();
    auto* notice = e ? e->scene().component<LoadingSoundsNotice>(true) : nullptr;
    if (!notice || !SavedSoundLoader::loading()) return;
    notice->refresh();
    notice->gameObject().setActive(true);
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
