/*
 * Sets up the game-wide state, names enum values for display or logs, and hands out identifiers
 * for the user's sounds together with their file paths. Initialize comes first: it sets the folder
 * that soundFilePath builds on and puts the counter back to its base. ensureCounterAbove then
 * lifts the counter past a catalog's identifiers, and GenUniqueID counts on from there.
 */
#include "state/Globals.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <new>
#include <string>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/ObjectStoreWriter.h"
#include "engine/Paths.h"
#include "state/Subsection.h"

namespace {
template <size_t N> std::string pick(const char* const (&names)[N], int32_t v) {
    // Names are found by position, so each array must follow the numeric order of its enum. A
    // value outside the array comes back as digits: 3 as an Accuracy gives "3".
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

void Globals::Initialize() {
    audioClipDictionary.clear();
    unloadableSounds.clear();
    startingLocUserAudioFiles = 100000;
    audioSource = nullptr;
    // Without a running engine audioSource stays null.
    if (auto* e = engine::Engine::instance())
        audioSource = e->scene().component<engine::AudioSource>();
    currentQuiz.reset();
    recordingList.clear();
    persistentDataPath = engine::Paths::persistentDataPath().string();
    dataPath = engine::Paths::dataPath().string();
    curSoundUniqueID = startingLocUserAudioFiles;
    // A fresh list rather than a cleared one, so whoever still shares the old list keeps its
    // contents.
    originalAmpList = std::make_shared<std::vector<Amplitudes>>();
}

std::string Globals::soundFilePath(int64_t uniqueID) {
    return persistentDataPath + "/sounds/" + std::to_string(uniqueID) + ".wav";
}

int64_t Globals::GenUniqueID() {
    const auto isFree = [](int64_t id) {
        std::error_code ec;
        const std::string path = soundFilePath(id);
        // The queue is asked before the disk, which may lag behind it: a file waiting to be
        // written already occupies its identifier, and one waiting to be removed no longer does,
        // even if it is still there.
        switch (engine::ObjectStoreWriter::pending(path)) {
        case engine::ObjectStoreWriter::Pending::written:
            return false;
        case engine::ObjectStoreWriter::Pending::removed:
            return audioClipDictionary.count(id) == 0;
        case engine::ObjectStoreWriter::Pending::none:
            break;
        }
        // The link itself is examined, not its target, so a dangling link also counts as taken.
        return audioClipDictionary.count(id) == 0 &&
               !std::filesystem::exists(std::filesystem::symlink_status(path, ec));
    };
    // Counting starts above the base, so the first identifier is 100001. Since the counter only
    // moves up here, the number of a deleted sound is not reused before the range runs out.
    curSoundUniqueID = std::max(curSoundUniqueID, startingLocUserAudioFiles);
    int64_t id = 0;
    while (id == 0 && curSoundUniqueID < std::numeric_limits<int64_t>::max())
        if (isFree(++curSoundUniqueID)) id = curSoundUniqueID;
    // The counter is at the top of the range and never wraps: the lowest free identifier of
    // the user range is handed out instead.
    for (int64_t next = startingLocUserAudioFiles + 1;
         id == 0 && next < std::numeric_limits<int64_t>::max(); ++next)
        if (isFree(next)) id = next;
    // Runs after the search, so the stored counter includes the numbers skipped as taken. An id
    // still 0 here means none was free, and callers get that 0.
    if (saveCounter) saveCounter();
    return id;
}

// Only ever raises the counter: with 100007 as the highest identifier, the next one tried is
// 100008. Entries of the catalog and its lists must not be null.
void Globals::ensureCounterAbove(const std::vector<std::shared_ptr<Subsection>>& catalog) {
    curSoundUniqueID = std::max(curSoundUniqueID, startingLocUserAudioFiles);
    for (const auto& subsec : catalog)
        for (const auto& ques : subsec->questionList)
            curSoundUniqueID = std::max(curSoundUniqueID, ques->uniqueID);
}

void Globals::Reset() {
    // A new object in the same place: every member takes its initial value again, and the
    // names above keep referring to them.
    run_.~RunState();
    // The old members are already destroyed here, so what they owned is released before the new
    // ones are built.
    new (&run_) RunState();
}
