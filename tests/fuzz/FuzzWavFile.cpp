// A sound file from outside (a stored sound, a file fed to the microphone) on its way through
// the game: decoded, trimmed as a recording is, written as a user sound and read back.
#include <cstddef>
#include <cstdint>

#include "FuzzFolder.h"
#include "audio/SaveWav.h"
#include "engine/Audio.h"
#include "engine/AudioFileLoader.h"
#include "engine/Log.h"
#include "engine/ObjectStoreWriter.h"
#include "state/Globals.h"

namespace {

const std::filesystem::path& dataFolder() {
    static const std::filesystem::path dir = [] {
        engine::Log::setConsoleLevel(engine::LogLevel::Exception);
        auto d = fuzz::scratchFolder() / "data";
        fuzz::emptyFolder(d);
        Globals::persistentDataPath = d.string();
        return d;
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto& dir = dataFolder();
    const auto input = dir / "input.wav";
    fuzz::writeBytes(input, data, size);

    std::string error;
    auto clip = engine::AudioFileLoader::loadWav(input, &error);
    if (!clip) {
        if (error.empty()) fuzz::fail("a refused file gives no reason");
        return 0;
    }
    if (clip->data().size() !=
        static_cast<size_t>(clip->samples()) * static_cast<size_t>(clip->channels()))
        fuzz::fail("the clip holds a different number of values than its frames and channels");

    // Saving trims the clip as a recording is trimmed.
    auto trimmed = SaveWav::TrimSilence(clip, 0.0f);
    if (!trimmed || trimmed == Globals::emptySound) return 0;
    if (trimmed->channels() != 1) fuzz::fail("a trimmed clip has more than one channel");
    if (!SaveWav::Save2("100001", clip)) fuzz::fail("a trimmed clip could not be written");

    // What the game writes, it reads back: one channel, every frame. The file is in place
    // once the writer thread has finished it.
    engine::ObjectStoreWriter::flush();
    auto back = engine::AudioFileLoader::loadWav(dir / "sounds" / "100001.wav", &error);
    if (!back) fuzz::fail("a written sound does not load: " + error);
    if (back->channels() != 1 || back->samples() != trimmed->samples() ||
        back->frequency() != trimmed->frequency())
        fuzz::fail("a written sound loads with another shape");
    fuzz::emptyFolder(dir);
    return 0;
}
