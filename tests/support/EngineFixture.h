#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Microphone.h"

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Records every log entry made while it lives (main thread at once, workers at the next frame).
class LogCapture {
  public:
    struct Entry {
        engine::LogLevel level;
        std::string message, detail;
    };
    LogCapture();
    ~LogCapture();
    const std::vector<Entry>& entries() const { return entries_; }
    // Entries of that level whose message contains text.
    int count(engine::LogLevel level, const std::string& text = "") const;
    bool has(engine::LogLevel level, const std::string& text = "") const {
        return count(level, text) > 0;
    }
    void clear() { entries_.clear(); }

  private:
    int id_;
    std::vector<Entry> entries_;
};

// An Engine with a temporary persistent data folder, a scripted microphone, a captured log,
// a seeded random source and empty crash-report metadata and usage events.
class EngineFixture : public ::testing::Test {
  protected:
    EngineFixture();
    ~EngineFixture() override;
    // Destroys the engine (and so the scene) before the members of derived fixtures go;
    // a derived TearDown must call this one.
    void TearDown() override;

    TempDir dataDir;
    std::shared_ptr<engine::ScriptedMicrophone> mic;
    LogCapture log;
    std::unique_ptr<engine::Engine> engine;

    engine::Scene& scene() { return engine->scene(); }
    // Advances game time in frames of 1/60 s.
    void advance(double seconds) { engine->advance(seconds); }
    std::shared_ptr<engine::GameObject> make(const std::string& name,
                                             engine::GameObject* parent = nullptr) {
        return engine::GameObject::create(name, parent);
    }
};
