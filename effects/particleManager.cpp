/*
 * Switches effects by deactivating the whole list first, then activating and playing one pick;
 * enabling starts this when isGame is set, while disabling only hides.
 */
#include "effects/particleManager.h"

#include "engine/Object.h"
#include "engine/Random.h"

void particleManager::hideAll() {
    for (const auto& effect : partylist)
        if (auto* e = effect.get()) e->gameObject().setActive(false);
}

void particleManager::playRandomOne() {
    hideAll();
    if (partylist.empty()) return;
    // The pick indexes the list unchecked, so it must stay below size(): 0 to 2 for three effects.
    const int pick = engine::Random::range(0, static_cast<int>(partylist.size()));
    if (auto* e = partylist[static_cast<size_t>(pick)].get()) {
        e->gameObject().setActive(true);
        e->play();
    }
}

void particleManager::onEnable() {
    if (isGame) playRandomOne();
}

void particleManager::onDisable() {
    hideAll();
}

void particleManager::remapReferences(const engine::CloneMap& map) {
    engine::remapAll(partylist, map);
}
