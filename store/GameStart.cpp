/*
 * Fills the shared state in two steps. takeScene has to run first: it resets Globals, and
 * openCatalog then relies on the default catalogs and the error callback that it put there.
 */
#include "store/GameStart.h"

#include "engine/Audio.h"
#include "engine/Object.h"
#include "engine/Ui.h"
#include "state/AudioClipFile.h"
#include "state/DefaultCatalog.h"
#include "state/Globals.h"

namespace gameStart {

void takeScene(const StartingScene& scene) {
    Globals::Initialize();
    Globals::defaultCat = scene.defaultCat;
    Globals::secretCat = scene.secretCat;
    Globals::nextPlayerUI = scene.nextPlayerUI;
    Globals::emptySound = scene.emptySound;
    Globals::origionalAudioSource = scene.origionalAudioSource;
    Globals::problemLoadingSavedSounds = false;
    Globals::diskErrorConfigUI = scene.diskErrorConfigUI;
    Globals::diskErrorConfigTextUI = scene.diskErrorConfigTextUI;
    Globals::tellDiskError = scene.tellDiskError;
}

namespace {
// Registers the entry as well as returning it, so a catalog sound with this identifier finds the
// clip in the dictionary.
std::shared_ptr<AudioClipFile> builtInEntry(int64_t id, std::shared_ptr<engine::AudioClip> clip) {
    auto entry = std::make_shared<AudioClipFile>();
    entry->uniqueID = id;
    entry->referenceCount = 10;
    entry->sound = std::move(clip);
    Globals::audioClipDictionary[id] = entry;
    return entry;
}
} // namespace

GameState::Catalog openCatalog(const StartingScene& scene) {
    // Both entries must exist before the store opens, because the loader's first pass runs inside
    // that call.
    Globals::defaultAudioClip = builtInEntry(1, scene.newSound);
    Globals::defaultEmptyAudioClip = builtInEntry(2, scene.emptySound);
    return GameState().InitiatlizeGameSettings();
}

} // namespace gameStart
