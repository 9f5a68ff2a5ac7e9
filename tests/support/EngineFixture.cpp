#include "support/EngineFixture.h"

#include <cstdlib>
#include <string>

#include "engine/CrashReport.h"
#include "engine/ObjectStore.h"
#include "engine/ObjectStoreWriter.h"
#include "engine/Paths.h"
#include "engine/Random.h"
#include "engine/TaskPool.h"

TempDir::TempDir() {
    auto base = std::filesystem::temp_directory_path() / "soundalike-test-XXXXXX";
    std::string templ = base.string();
    if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    path_ = templ;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

LogCapture::LogCapture() {
    id_ = engine::Log::subscribe(
        [this](engine::LogLevel l, const std::string& m, const std::string& d) {
            entries_.push_back({l, m, d});
        },
        engine::Log::Threads::All);
}

LogCapture::~LogCapture() {
    engine::Log::unsubscribe(id_);
}

int LogCapture::count(engine::LogLevel level, const std::string& text) const {
    int n = 0;
    for (auto& e : entries_)
        if (e.level == level && e.message.find(text) != std::string::npos) ++n;
    return n;
}

EngineFixture::EngineFixture() {
    engine::Paths::setDataDir(dataDir.path());
    engine::Paths::setStateDir(dataDir.path()); // the log beside the documents, for a look
    engine::Log::setConsoleLevel(engine::LogLevel::Warning);
    engine::Random::seed(12345);
    engine::CrashReport::clearMetadata();
    engine::Analytics::clearEvents();
    // Each test is a run of its own: a save that an earlier test made fail (on purpose) holds
    // back no save of this one, and no document it held stays held.
    engine::ObjectStoreWriter::flush();
    engine::ObjectStore::releaseAll();
    mic = std::make_shared<engine::ScriptedMicrophone>();
    engine::Microphone::setSource(mic);
    engine::Microphone::setPreferredDevice("");
    engine = std::make_unique<engine::Engine>();
}

void EngineFixture::TearDown() {
    engine.reset();
    engine::TaskPool::waitAll();
}

EngineFixture::~EngineFixture() {
    engine.reset();
    engine::TaskPool::waitAll();
    engine::ObjectStoreWriter::flush(); // nothing lands in the folder once it is gone
    engine::Microphone::setSource(nullptr);
    engine::Paths::setDataDir({});
    engine::Paths::setStateDir({});
}
