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
// Until it ends, it walks its own copy of the list of sounds and holds Globals::globalMutex,
// so the catalog editors wait; it lets go of the flag on every path (end, disable, destroy).
class SavedSoundLoader : public engine::ComponentBase<SavedSoundLoader> {
  public:
    using Difficulties = std::map<int64_t, Globals::Difficulty>;

    // Game time, and frames, one file may take to decode before its sound is given up as not
    // loadable (both must pass, so that one long frame after a stall gives up nothing).
    static constexpr double kFileTimeLimit = 10.0;
    static constexpr uint64_t kFileFrameLimit = 60;
    // Files decoded at once.
    static constexpr size_t kAhead = 64;

    // Attaches what needs no file at once and leaves a loader behind (on an object of its own
    // at the scene root) for the rest.
    static void start(std::vector<std::shared_ptr<question>> sounds, Difficulties difficulties);
    // True while some loader has sounds left.
    static bool loading() { return active_ > 0; }

    void update() override;
    void onEnable() override;
    void onDisable() override;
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
    void finish();

    std::vector<std::shared_ptr<question>> sounds_;
    Difficulties difficulties_;
    size_t next_ = 0; // the head: the next sound to attach
    size_t scan_ = 0; // how far decodeAhead has looked
    std::map<int64_t, Pending> decoding_;
    std::set<int64_t> asked_;
    bool holdsGuard_ = false;
    bool finished_ = false;
    static inline int active_ = 0;
};
