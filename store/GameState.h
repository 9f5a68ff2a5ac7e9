#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "store/GameCatalog.h"
#include "store/GameSettings.h"

namespace engine {
class AudioClip;
}
class Subsection;

// What a save did: kept, or not kept and why (in words for the player).
struct SaveResult {
    bool saved = true;
    std::string why;

    explicit operator bool() const { return saved; }
    static SaveResult failed(std::string why) { return {false, std::move(why)}; }
};

// The game's persistent store: the settings and catalog documents and the user sound files.
// Keeps nothing between operations: every caller makes a new one for one call.
class GameState {
  public:
    using Catalog = std::vector<std::shared_ptr<Subsection>>;

    static constexpr const char* kSettingsKey = "GameSettings";
    static constexpr const char* kCatalogKey = "Catalog";

    GameSettings gameSettings; // the settings record last saved or loaded by this instance
    GameCatalog gameCatalog;   // the catalog record last saved or loaded by this instance

    // Start-up. First run (neither document): writes the start settings and the default
    // catalog. Later run: restores the settings and the catalog and starts attaching the
    // stored sounds in the background. A missing catalog is rebuilt from the default one; a
    // missing settings document never costs the catalog. Either way the identifier counter
    // ends up above every identifier in use.
    Catalog InitiatlizeGameSettings();

    // Save errors of the disk are logged and returned, for the caller to show; the live state
    // stays as it is. What goes wrong outside a caller's save (at the start, on the writer
    // thread) is handed to Globals::tellDiskError.
    SaveResult SaveGameSettings();
    void LoadGameSettings();
    // Saved when the catalog was written: a caller that drops files waits for it.
    SaveResult SaveCatalog(const Catalog& subsec);
    // Whether every save of the catalog is refused for the rest of this run (its document
    // exists but could not be read).
    static bool CatalogHeld();
    // Reads the catalog and starts attaching audio to it; returns before that ends.
    Catalog LoadCatalog();
    Catalog CreateStartingCatFromDefault();
    // Numbers the sounds of the default and then the secret catalog 100, 101, ...
    void PopulateUniqueIDDefaultCatalog();
    // Hands a disk error to whoever shows them (Globals::tellDiskError), if anyone does; a
    // result that was saved says nothing.
    static void tell(const std::string& why);
    static void tell(const SaveResult& result);
    bool SaveAudioClip(int64_t uniqueID, const std::shared_ptr<engine::AudioClip>& sound);
    // Drops one reference to a user sound; the last one takes its file and entry with it.
    // Built-in, placeholder and unknown identifiers change nothing.
    void DeleteAudioFile(int64_t uniqueID);

  private:
    void PopulateAudioClips(const Catalog& subsec);
};
