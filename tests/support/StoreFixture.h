#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Audio.h"
#include "state/DefaultCatalog.h"
#include "store/GameState.h"
#include "support/EngineFixture.h"

// A sound of `seconds` at 440 Hz and amplitude `amp` (loud enough that trimming keeps it).
std::shared_ptr<engine::AudioClip> toneClip(const std::string& name, float seconds, int hz = 44100,
                                            int channels = 1, float amp = 0.5f);

// Category names with the identifiers of their sounds, in order.
using Names = std::vector<std::pair<std::string, std::vector<int64_t>>>;
Names namesOf(const GameState::Catalog& catalog);
// A category of stored sounds as the catalog document holds it.
nlohmann::json category(const std::string& name, const std::vector<int64_t>& ids);
// The bytes of a file, once the queued saves are on disk; empty when it cannot be read.
std::string fileBytes(const std::filesystem::path& p);

// Things at a document's name that exist but cannot be read as a document: a folder (with a
// file in it), a FIFO, a dangling link, a link to itself.
struct DocumentBlocker {
    const char* name;
    void (*make)(const std::filesystem::path& at);
    std::filesystem::file_type type;
};
extern const std::vector<DocumentBlocker> kDocumentBlockers;

// The game as the menu controller starts it, on a fresh engine with a temporary data folder:
// a default catalog of two categories (sounds 100, 101 and 102) and a secret one (sound 110),
// the new-sound and empty-sound clips, and the disk-error panel with its label.
class StoreFixture : public EngineFixture {
  protected:
    StoreFixture();
    ~StoreFixture() override;

    // The game's start (gameStart) with this scene: the shared state initialised with its
    // references, the built-in entries 1 and 2, the catalog from the store; returns it.
    GameState::Catalog startUp();
    // A new run on the same data folder: a new engine, Globals as at program start.
    void restart();
    // Runs frames of 1/60 s while stored sounds are loading; returns the frames run. Each frame
    // also lets a millisecond of real time pass, so that decoding on the workers keeps up with
    // the game clock roughly as it does in a real window.
    int waitForSounds(double maxSeconds = 10);
    // Frames of 1/60 s, paced the same way, for `seconds` of game time.
    void advancePaced(double seconds);

    // Documents and files on disk, once the queued saves are done.
    nlohmann::json readDocument(const std::string& key) const;
    void writeDocument(const std::string& key, const std::string& text) const;
    std::filesystem::path soundFile(int64_t id) const;
    // Writes a user sound's file as the sound popup does.
    void writeSound(int64_t id, float seconds = 0.3f) const;

    std::shared_ptr<engine::AudioClip> newSoundClip, emptyClip;
    DefaultCatalog* defaults = nullptr;
    DefaultCatalog* secret = nullptr;
    engine::GameObject* diskErrorPanel = nullptr;
    engine::Text* diskErrorText = nullptr;

  private:
    void buildScene();
};
