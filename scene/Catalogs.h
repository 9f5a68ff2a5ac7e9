#pragma once
#include <memory>

#include "engine/Audio.h"
#include "state/DefaultCatalog.h"

// The built-in catalogs and the menu's own clips, synthesised by the game's code.
namespace catalogs {

// Fills the default and the secret catalog. Their clips are synthesised when their audio
// data are first loaded (the menu preloads them one by one after start-up).
void fillDefaultCatalog(DefaultCatalog& catalog);
void fillSecretCatalog(DefaultCatalog& catalog);

// Every clip of the scene's default and secret catalogs has its samples.
bool builtInSoundsReady();

// The placeholder of a sound never recorded, the silent empty sound, the menu's music.
std::shared_ptr<engine::AudioClip> newSoundClip();
std::shared_ptr<engine::AudioClip> emptySoundClip();
std::shared_ptr<engine::AudioClip> backgroundMusicClip();

} // namespace catalogs
