/*
 * Builds a data folder from two plain documents, overwrites one with the given bytes, loads it
 * through the game's own store and compares what the store wrote with what it holds in memory. The
 * folder is shared by the whole process and emptied at the start of each call, so one input leaves
 * no documents for the next. Every mismatch ends in fail, which does not return.
 */
#include "RestoreDocuments.h"

#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "FuzzFolder.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ObjectStoreWriter.h"
#include "engine/Paths.h"
#include "engine/TaskPool.h"
#include "state/Globals.h"
#include "state/Subsection.h"
#include "store/GameState.h"
#include "store/SavedSoundLoader.h"

namespace fuzz {

namespace {

// The uniqueID here equals the highest sound identifier in the plain catalog below, so the two
// documents agree until one of them is replaced.
constexpr const char* kPlainSettings =
    R"({"uniqueID":100002,"settingsVersion":1,"accuracy":1,"boolVar1":false,"floatVar1":0})";
constexpr const char* kPlainCatalog =
    R"({"catalogGame":[{"catName":"Mine","catColor":{"r":1,"g":0.5,"b":0,"a":1},)"
    R"("questionList":[{"soundName":"Tweet","uniqueID":100001},)"
    R"({"soundName":"Hoot","uniqueID":100002}]}]})";

const std::filesystem::path& dataFolder() {
    // The initializer of a static local runs once, so the log level and the paths are set at the
    // first call and kept for later ones.
    static const std::filesystem::path dir = [] {
        engine::Log::setConsoleLevel(engine::LogLevel::Exception);
        auto d = scratchFolder() / "data";
        engine::Paths::setDataDir(d);
        engine::Paths::setStateDir(scratchFolder() / "state"); // the logs stay in the scratch
        return d;
    }();
    return dir;
}

nlohmann::json readBack(const std::string& key) {
    engine::ObjectStoreWriter::flush(); // the saves on their way to the disk are part of it
    std::ifstream in(dataFolder() / key, std::ios::binary);
    if (!in) fail("the store left no document " + key);
    try {
        return nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        fail("the stored " + key + " does not parse: " + e.what());
    }
}

template <class T> T decoded(const std::string& key) {
    try {
        // Bytes that are no JSON already stop the process inside readBack; this catch is for valid
        // JSON with a missing field or a wrong type.
        return readBack(key).get<T>();
    } catch (const nlohmann::json::exception& e) {
        fail("the stored " + key + " does not decode: " + e.what());
    }
}

void checkLeftBehind(const GameState::Catalog& restored) {
    // The value is dropped: only that the settings decode matters here.
    decoded<GameSettings>(GameState::kSettingsKey);
    const GameCatalog stored = decoded<GameCatalog>(GameState::kCatalogKey);
    // The sizes must match before the loop, which indexes the stored categories with the positions
    // of the restored ones.
    if (stored.catalogGame.size() != restored.size())
        fail("the stored catalog has another number of categories than the restored one");
    std::set<int64_t> inUse;
    for (size_t c = 0; c < restored.size(); ++c) {
        const auto& live = *restored[c];
        const auto& kept = stored.catalogGame[c];
        if (kept.catName != live.catName || kept.questionList.size() != live.questionList.size())
            fail("the stored catalog lost category " + std::to_string(c));
        for (size_t q = 0; q < live.questionList.size(); ++q) {
            if (kept.questionList[q].uniqueID != live.questionList[q]->uniqueID ||
                kept.questionList[q].soundName != live.questionList[q]->soundName)
                fail("the stored catalog lost a sound of category " + std::to_string(c));
            inUse.insert(live.questionList[q]->uniqueID);
        }
    }
    // The next recording gets an identifier that nothing uses yet.
    const int64_t next = Globals::GenUniqueID();
    // With 100001 and 100002 in the catalog, a next identifier of 100002 stops the process.
    if (next < Globals::startingLocUserAudioFiles || inUse.count(next) != 0)
        fail("the next recording would get identifier " + std::to_string(next) + ", in use");
}

} // namespace

void restoreWith(const std::string& key, const uint8_t* data, size_t size) {
    const auto& dir = dataFolder();
    emptyFolder(dir);
    emptyFolder(dir / "sounds");
    writeBytes(dir / GameState::kSettingsKey, kPlainSettings);
    writeBytes(dir / GameState::kCatalogKey, kPlainCatalog);
    // Written last so that it replaces the plain document of the same name.
    writeBytes(dir / key, data, size);
    static const std::vector<float> sound = chirp(0.05f);
    writeSoundFile(dir / "sounds" / "100001.wav", sound);
    writeSoundFile(dir / "sounds" / "100002.wav", sound);

    // The shared state as a new run starts it.
    Globals::Reset();
    Globals::Initialize();
    {
        engine::Engine game(engine::Engine::Options{false, false});
        const GameState::Catalog restored = GameState().InitiatlizeGameSettings();
        // The stored sounds attach frame by frame; each frame waits for the files being read.
        for (int i = 0; i < 900 && SavedSoundLoader::loading(); ++i) {
            // At most 900 frames, 15 seconds of game time, so the loop ends even when loading()
            // stays true.
            game.frame(1.0f / 60.0f);
            engine::TaskPool::waitAll();
        }
        checkLeftBehind(restored);
    }
    // Tasks still running are waited for before the shared state is reset under them.
    engine::TaskPool::waitAll();
    Globals::Reset();
}

} // namespace fuzz
