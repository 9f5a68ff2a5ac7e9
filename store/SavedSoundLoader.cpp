/*
 * Attaches audio to a list of sounds in order, over as many updates as the files need. start puts
 * a loader on its own game object and runs the first pass at once; attachReady then works through
 * the list until it meets a file still decoding, and the next update resumes there. Meanwhile
 * decodeAhead requests files further down the list. The waiting set and the totals are shared by
 * all loaders, and release takes this loader's share out again.
 */
#include "store/SavedSoundLoader.h"

#include <chrono>

#include "engine/CrashReport.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "state/AudioClipFile.h"
#include "state/question.h"

using engine::CrashReport;
using engine::Log;

namespace {
// Sounds below this bound are only looked up in the dictionary; no file is requested for them.
bool isUserSound(int64_t id) {
    return id >= Globals::startingLocUserAudioFiles;
}

std::string fileUrl(int64_t id) {
    return "file://" + Globals::soundFilePath(id);
}

// The wall clock: a decoding takes the time it takes, however fast the game's clock runs (a
// headless run steps it as fast as it can).
double now() {
    using namespace std::chrono;
    // steady_clock never runs backwards, so a change of the system time cannot trip the time
    // limit.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
uint64_t frameNow() {
    return engine::Engine::get().frameCount();
}
} // namespace

void SavedSoundLoader::start(std::vector<std::shared_ptr<question>> sounds,
                             Difficulties difficulties) {
    auto holder = engine::GameObject::create("SavedSoundLoader");
    auto& loader = holder->addComponent<SavedSoundLoader>();
    loader.sounds_ = std::move(sounds);
    loader.difficulties_ = std::move(difficulties);
    for (auto& q : loader.sounds_) {
        // The set holds raw pointers, valid while sounds_ owns the sounds; each is erased in
        // attached or release before the list is cleared.
        waiting_.insert(q.get());
        loader.userInList_ += isUserSound(q->uniqueID);
    }
    userInAll_ += loader.userInList_;
    ++active_;
    // Sounds of the game and sounds ahead of the first file are attached right away.
    loader.update();
}

void SavedSoundLoader::onDestroy() {
    // Destroyed with the scene before the end: the sounds left stay without audio.
    release();
}

void SavedSoundLoader::update() {
    if (finished_) return;
    try {
        if (attachReady()) finish();
    } catch (...) {
        // Without this, active_ would stay raised and the next update would run into the same
        // sound again.
        finish();
        throw;
    }
}

bool SavedSoundLoader::attachReady() {
    decodeAhead();
    while (next_ < sounds_.size()) {
        question& ques = *sounds_[next_];
        CrashReport::setMetadata("InitAudioLoading", "false");
        CrashReport::setMetadata("InitAudioName", ques.soundName);
        CrashReport::setMetadata("InitAudioUniqeID", std::to_string(ques.uniqueID));
        // The first sound with a user identifier loads the file; a later one with the same
        // identifier finds its entry and takes the other branch.
        if (isUserSound(ques.uniqueID) && !Globals::audioClipDictionary.count(ques.uniqueID)) {
            CrashReport::setMetadata("InitAudioLoading", "true");
            // Returning leaves next_ on this sound, so the order of the list is kept.
            if (!attachUserSound(ques)) return false;
        } else {
            attachKnownSound(ques);
        }
        attached(ques);
        ++next_;
        // Attaching a user sound has freed a decoding slot, which is refilled here.
        decodeAhead();
    }
    return true;
}

void SavedSoundLoader::decodeAhead() {
    for (; scan_ < sounds_.size() && decoding_.size() < kAhead; ++scan_) {
        const int64_t id = sounds_[scan_]->uniqueID;
        // The insert comes last so that asked_ records only identifiers about to be requested; it
        // fails for a repeated one, which is then not decoded twice.
        if (!isUserSound(id) || Globals::audioClipDictionary.count(id) || !asked_.insert(id).second)
            continue;
        decoding_[id] = {engine::loadWavAsync(Globals::soundFilePath(id)), now(), frameNow()};
    }
}

void SavedSoundLoader::attachKnownSound(question& ques) {
    auto it = Globals::audioClipDictionary.find(ques.uniqueID);
    if (it == Globals::audioClipDictionary.end()) {
        Log::error("AudioClipNotFound = " + ques.soundName + " , " + std::to_string(ques.uniqueID));
        ques.sound = Globals::defaultAudioClip ? Globals::defaultAudioClip->sound : nullptr;
        ques.difficulty = Globals::Difficulty::Easy;
        if (Globals::defaultAudioClip) ++Globals::defaultAudioClip->referenceCount;
        Globals::problemLoadingSavedSounds = true;
        return;
    }
    ques.sound = it->second->sound;
    auto d = difficulties_.find(ques.uniqueID);
    if (d != difficulties_.end()) {
        ques.difficulty = d->second;
    } else {
        Log::error("Missing Sound Key in Diff PopulateAudioClips = " + ques.soundName);
        ques.difficulty = Globals::Difficulty::Easy;
    }
    // For a user sound this count decides when the file goes: with two sounds sharing it,
    // DeleteAudioFile drops 2 to 1 and keeps the file.
    ++it->second->referenceCount;
}

bool SavedSoundLoader::attachUserSound(question& ques) {
    const int64_t id = ques.uniqueID;
    auto pending = decoding_.find(id);
    // decodeAhead has normally asked already. It skips an identifier whose entry exists, though,
    // and that entry may have been deleted since, so the file is requested here.
    if (pending == decoding_.end()) {
        decoding_[id] = {engine::loadWavAsync(Globals::soundFilePath(id)), now(), frameNow()};
        asked_.insert(id);
        pending = decoding_.find(id);
    }
    const auto& request = pending->second.request;
    // The limits restart once reading is seen to have begun, so time spent queued does not count:
    // requested at 0 s and first seen reading at 8 s, a file is timed from 8 s.
    if (!pending->second.seenReading && request->started()) {
        pending->second.seenReading = true;
        pending->second.started = now();
        pending->second.startFrame = frameNow();
    }
    const std::string url = fileUrl(id);
    std::shared_ptr<engine::AudioClip> clip;
    // Giving up takes both limits, because a long stall uses up seconds in few frames and a fast
    // headless run uses up frames in little time.
    if (request->done()) {
        clip = request->clip();
        if (!clip) Log::error("LoadClip - File not found " + url + " - " + request->error());
    } else if (now() - pending->second.started > kFileTimeLimit &&
               frameNow() - pending->second.startFrame > kFileFrameLimit) {
        // A file that never finishes decoding must not hold up the catalog for ever.
        Log::error("LoadClip - File not found " + url + " - no result in time");
    } else {
        return false;
    }
    // request refers into this entry and must not be used after the erase; clip holds its own
    // share.
    decoding_.erase(pending);

    ques.sound = clip;
    ques.difficulty = Globals::Difficulty::Easy;
    auto entry = std::make_shared<AudioClipFile>();
    entry->uniqueID = id;
    entry->referenceCount = 1;
    entry->sound = clip;
    // A failed file still gets an entry, so a later sound with the same identifier does not try
    // the file again.
    if (!clip) {
        Globals::problemLoadingSavedSounds = true;
        Globals::unloadableSounds.insert(id);
        Log::error("NoAudioClipFound " + ques.soundName + " , " + std::to_string(id) + " , " + url);
        entry->sound = Globals::emptySound;
    }
    Globals::audioClipDictionary[id] = entry;
    return true;
}

void SavedSoundLoader::attached(const question& ques) {
    waiting_.erase(&ques);
    // Only user sounds count as progress, to match userInList_.
    if (!isUserSound(ques.uniqueID)) return;
    ++userAttachedHere_;
    ++userAttached_;
}

void SavedSoundLoader::finish() {
    if (finished_) return;
    release();
    gameObject().destroy();
}

void SavedSoundLoader::release() {
    // Both finish and onDestroy lead here; a second pass would lower the shared counts twice.
    if (finished_) return;
    finished_ = true;
    --active_;
    // Sounds before next_ have already left the set through attached.
    for (size_t i = next_; i < sounds_.size(); ++i)
        waiting_.erase(sounds_[i].get());
    // Takes out both halves of this loader's progress: if it stands at 3 of 5 and another at 2 of
    // 4, the totals go from 5 of 9 to 2 of 4.
    userAttached_ -= userAttachedHere_;
    userInAll_ -= userInList_;
    sounds_.clear();
    decoding_.clear();
}
