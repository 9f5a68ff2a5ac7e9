#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/AudioFileLoader.h"
#include "engine/Component.h"
#include "state/Globals.h"

class question;

// Attaches the audio of a restored catalog, sound by sound in catalog order. The files are
// decoded on worker threads a few sounds ahead; each frame attaches every sound that is ready.
// It walks its own copy of the list of sounds, so the catalog may change meanwhile: only what
// would touch a sound it has not attached yet (editing or deleting it, starting a game with
// it, restoring the defaults) must wait, which waitsFor() tells the menu.
class SavedSoundLoader : public engine::ComponentBase<SavedSoundLoader> {
  public:
    using Difficulties = std::map<int64_t, Globals::Difficulty>;

    // Seconds on the wall clock, and frames, one file may take to decode before its sound is
    // given up as not loadable (both must pass, so that one long frame after a stall gives up
    // nothing).
    static constexpr double kFileTimeLimit = 10.0;
    static constexpr uint64_t kFileFrameLimit = 60;
    // Files decoded at once.
    static constexpr size_t kAhead = 64;

    // Attaches what needs no file at once and leaves a loader behind (on an object of its own
    // at the scene root) for the rest.
    static void start(std::vector<std::shared_ptr<question>> sounds, Difficulties difficulties);
    // True while some loader has sounds left.
    static bool loading() { return active_ > 0; }
    // True while a loader has still to attach this sound.
    static bool waitsFor(const question& q) { return waiting_.count(&q) > 0; }
    template <class List> static bool waitsForAny(const List& sounds) {
        for (const auto& q : sounds)
            if (q && waitsFor(*q)) return true;
        return false;
    }
    // The user's sounds of the running loads: attached so far, and in all.
    static int userSoundsAttached() { return userAttached_; }
    static int userSoundsInAll() { return userInAll_; }

    void update() override;
    void onDestroy() override;

  private:
    struct Pending {
        std::shared_ptr<engine::AudioFileLoader::Request> request;
        // When the file was asked for, then when its reading was first seen under way: a file
        // that waits for a free reading thread is not timed as if it were being read.
        double started = 0;
        uint64_t startFrame = 0;
        bool seenReading = false;
    };

    // Attaches sounds from the head of the list while they are ready; true when all are done.
    bool attachReady();
    // Starts decoding the next files not yet asked for, up to kAhead at once.
    void decodeAhead();
    // False when the head sound waits for its file.
    bool attachUserSound(question& ques);
    void attachKnownSound(question& ques);
    // The head sound is attached: it waits no more.
    void attached(const question& ques);
    void finish();
    // What finish() does but the end of the loader's object: its sounds wait no more.
    void release();

    std::vector<std::shared_ptr<question>> sounds_;
    Difficulties difficulties_;
    size_t next_ = 0; // the head: the next sound to attach
    size_t scan_ = 0; // how far decodeAhead has looked
    std::map<int64_t, Pending> decoding_;
    std::set<int64_t> asked_;
    bool finished_ = false;
    int userInList_ = 0, userAttachedHere_ = 0;
    static inline int active_ = 0;
    static inline std::set<const question*> waiting_;
    static inline int userAttached_ = 0, userInAll_ = 0;
};
