#include "store/GameState.h"

#include <filesystem>
#include <system_error>

#include "audio/SaveWav.h"
#include "engine/CrashReport.h"
#include "engine/Log.h"
#include "engine/ObjectStore.h"
#include "engine/ObjectStoreWriter.h"
#include "engine/Paths.h"
#include "state/AudioClipFile.h"
#include "state/DefaultCatalog.h"
#include "state/Subsection.h"
#include "store/SavedSoundLoader.h"

using engine::Log;
using engine::ObjectStore;

namespace {
// The disk-error panel's text while a stored document exists but cannot be read.
std::string unreadableMessage() {
    std::string text;
    int held = 0;
    for (const char* key : {GameState::kSettingsKey, GameState::kCatalogKey})
        if (auto why = ObjectStore::heldBecause(key)) {
            text += *why + ". ";
            ++held;
        }
    return text +
           (held > 1 ? "These files are left as they are, and nothing is saved over them"
                     : "The file is left as it is, and nothing is saved over it") +
           " until a later start can read it; until then the game uses its defaults.";
}

// What the disk-error panel says about a failed save of the document `key`.
std::string saveErrorMessage(const char* key, const engine::StoreIoError& e) {
    return ObjectStore::heldBecause(key) ? unreadableMessage() : std::string(e.what());
}

// Temporaries of saves that an earlier run did not finish.
void removeLeftovers() {
    const std::filesystem::path data = engine::Paths::persistentDataPath();
    for (const auto& dir : {data, data / "sounds", engine::CrashReport::folder()})
        engine::removeLeftoverTemporaries(dir);
}
} // namespace

GameState::Catalog GameState::InitiatlizeGameSettings() {
    Globals::saveCounter = [] { tell(GameState().SaveGameSettings()); };
    // Saves finish on the writer thread; one that fails there is told as one that fails here.
    engine::ObjectStoreWriter::onFailure([](const std::string& why) { tell(why); });
    ObjectStore::releaseAll();
    removeLeftovers();
    // Anything at a document's name (even what cannot be read) means a later run: it is
    // never taken for a first run and written over.
    const bool hasSettings = ObjectStore::exists(kSettingsKey);
    const bool hasCatalog = ObjectStore::exists(kCatalogKey);
    if (!hasSettings && !hasCatalog) {
        // First run: the shared state holds its start values.
        tell(SaveGameSettings());
        Catalog list = CreateStartingCatFromDefault();
        tell(SaveCatalog(list));
        return list;
    }
    if (hasSettings) LoadGameSettings();

    Catalog list;
    // A catalog that could not be decoded has been moved aside by the load; one that cannot
    // be read gives the default categories and stays where it is.
    if (hasCatalog) list = LoadCatalog();
    if (!ObjectStore::exists(kCatalogKey)) {
        list = CreateStartingCatFromDefault();
        tell(SaveCatalog(list));
    }
    // A lost or stale settings document must not restart the counter under existing sounds.
    Globals::ensureCounterAbove(list);
    // Written again when it was missing, moved aside as undecodable, or behind the counter;
    // never over one that could not be read.
    const bool settingsHeld = ObjectStore::heldBecause(kSettingsKey).has_value();
    if (!settingsHeld &&
        (!ObjectStore::exists(kSettingsKey) || Globals::curSoundUniqueID != gameSettings.uniqueID))
        tell(SaveGameSettings());
    return list;
}

SaveResult GameState::SaveGameSettings() {
    gameSettings = GameSettings();
    gameSettings.CopyGameSettings();
    try {
        ObjectStore::save(kSettingsKey, gameSettings);
        return {};
    } catch (const engine::StoreIoError& e) {
        Log::error(std::string("SaveGameSetting Error - ") + e.what());
        return SaveResult::failed(saveErrorMessage(kSettingsKey, e));
    }
}

void GameState::LoadGameSettings() {
    // A document that cannot be decoded or read gives the start values of this run.
    GameSettings startValues;
    startValues.CopyGameSettings();
    try {
        gameSettings = ObjectStore::loadAs<GameSettings>(kSettingsKey, startValues);
    } catch (const engine::StoreIoError& e) {
        Log::error(std::string("LoadGameSettings Error - ") + e.what());
        gameSettings = startValues;
        tell(unreadableMessage());
    }
    gameSettings.UpdateGameSettings();
}

SaveResult GameState::SaveCatalog(const Catalog& subsec) {
    gameCatalog = GameCatalog();
    gameCatalog.CopyGameCatalog(subsec);
    try {
        ObjectStore::save(kCatalogKey, gameCatalog);
        return {};
    } catch (const engine::StoreIoError& e) {
        Log::error(std::string("SaveCatalog Error ") + e.what());
        return SaveResult::failed(saveErrorMessage(kCatalogKey, e));
    }
}

bool GameState::CatalogHeld() {
    return ObjectStore::heldBecause(kCatalogKey).has_value();
}

GameState::Catalog GameState::LoadCatalog() {
    Catalog list;
    try {
        gameCatalog = ObjectStore::loadAs<GameCatalog>(kCatalogKey, GameCatalog());
        gameCatalog.UpdateGameCatalog(list);
    } catch (const engine::StoreIoError& e) {
        // The user's catalog stays where it is; this run plays the default categories.
        Log::error(std::string("LoadCatalog Error ") + e.what());
        tell(unreadableMessage());
        gameCatalog = GameCatalog();
        list = CreateStartingCatFromDefault();
    }
    PopulateAudioClips(list);
    return list;
}

GameState::Catalog GameState::CreateStartingCatFromDefault() {
    Catalog list;
    const DefaultCatalog* defaults = Globals::defaultCat.get();
    if (!defaults) return list;
    for (const DefaultSubsection& entry : defaults->subsec) {
        auto subsec = std::make_shared<Subsection>();
        subsec->catName = entry.catName;
        subsec->catColor = entry.catColor;
        for (const DefaultQuestion& d : entry.questionList) {
            auto ques = std::make_shared<question>();
            ques->soundName = d.soundName;
            ques->uniqueID = d.uniqueID;
            ques->sound = d.sound;
            ques->difficulty = d.diffy;
            subsec->questionList.push_back(std::move(ques));
        }
        list.push_back(std::move(subsec));
    }
    return list;
}

void GameState::PopulateUniqueIDDefaultCatalog() {
    int64_t next = 100;
    for (DefaultCatalog* cat : {Globals::defaultCat.get(), Globals::secretCat.get()}) {
        if (!cat) continue;
        for (DefaultSubsection& subsec : cat->subsec)
            for (DefaultQuestion& ques : subsec.questionList)
                ques.uniqueID = next++;
    }
}

void GameState::PopulateAudioClips(const Catalog& subsec) {
    SavedSoundLoader::Difficulties difficulties{{1, Globals::Difficulty::Easy},
                                                {2, Globals::Difficulty::Easy}};
    for (DefaultCatalog* cat : {Globals::defaultCat.get(), Globals::secretCat.get()}) {
        if (!cat) continue;
        for (const DefaultSubsection& entry : cat->subsec) {
            for (const DefaultQuestion& d : entry.questionList) {
                if (Globals::audioClipDictionary.count(d.uniqueID)) {
                    // Scene data error: the first sound with the identifier keeps it.
                    Log::error("Duplicate sound identifier in the built-in catalogs = " +
                               std::to_string(d.uniqueID) + " , " + d.soundName);
                    continue;
                }
                auto entryFile = std::make_shared<AudioClipFile>();
                entryFile->uniqueID = d.uniqueID;
                entryFile->sound = d.sound;
                entryFile->referenceCount = 1;
                Globals::audioClipDictionary[d.uniqueID] = entryFile;
                difficulties[d.uniqueID] = d.diffy;
            }
        }
    }
    // The loader walks its own list, so edits of the catalog cannot pull it from under it.
    std::vector<std::shared_ptr<question>> sounds;
    for (const auto& category : subsec)
        sounds.insert(sounds.end(), category->questionList.begin(), category->questionList.end());
    SavedSoundLoader::start(std::move(sounds), std::move(difficulties));
}

void GameState::tell(const std::string& why) {
    if (Globals::tellDiskError) Globals::tellDiskError(why);
}

void GameState::tell(const SaveResult& result) {
    if (!result) tell(result.why);
}

bool GameState::SaveAudioClip(int64_t uniqueID, const std::shared_ptr<engine::AudioClip>& sound) {
    return SaveWav::Save2(std::to_string(uniqueID), sound);
}

void GameState::DeleteAudioFile(int64_t uniqueID) {
    if (uniqueID < Globals::startingLocUserAudioFiles) return;
    auto it = Globals::audioClipDictionary.find(uniqueID);
    if (it == Globals::audioClipDictionary.end()) return;
    if (--it->second->referenceCount > 0) return;
    // After every save queued before: the catalog that no longer lists it is in place first.
    engine::ObjectStoreWriter::remove(Globals::soundFilePath(uniqueID));
    Globals::audioClipDictionary.erase(it);
}
