// The speakers and the microphone through SDL's disk driver, which plays into and records from
// files: no sound card needed.
#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "platform/sdl/AudioDevices.h"
#include "support/EngineFixture.h"

using platform::AudioDevices;

namespace {

class SdlDiskAudio {
  public:
    SdlDiskAudio() {
        SDL_setenv("SDL_AUDIODRIVER", "disk", 1);
        ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    ~SdlDiskAudio() { SDL_QuitSubSystem(SDL_INIT_AUDIO); }
    bool ok = false;
};

SDL_Event deviceEvent(Uint32 type, bool capture, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.adevice.iscapture = capture ? 1 : 0;
    e.adevice.which = which;
    return e;
}

} // namespace

TEST(AudioDevices, SilentWithoutSpeakersSaidOnceAndDevicesThatComeOrGoArePickedUp) {
    TempDir dir;
    LogCapture log;
    // Speakers that cannot open: their file would go into a folder that does not exist.
    SDL_setenv("SDL_DISKAUDIOFILE", (dir.path() / "missing" / "out.raw").c_str(), 1);
    SdlDiskAudio sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    AudioDevices audio;
    int changes = 0;
    audio.onDevicesChanged = [&] { ++changes; };
    EXPECT_FALSE(audio.openOutput());
    EXPECT_FALSE(audio.openOutput());
    EXPECT_FALSE(audio.hasOutput());
    EXPECT_EQ(log.count(engine::LogLevel::Warning, "No audio output device"), 1) << "said once";
    audio.pumpOutput([](float*, int) { FAIL() << "nothing is rendered for no speakers"; });

    // Speakers plugged in.
    SDL_setenv("SDL_DISKAUDIOFILE", (dir.path() / "out.raw").c_str(), 1);
    EXPECT_TRUE(audio.handleEvent(deviceEvent(SDL_AUDIODEVICEADDED, false)));
    EXPECT_TRUE(audio.hasOutput());
    EXPECT_EQ(changes, 1);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    EXPECT_FALSE(audio.handleEvent(key));
    EXPECT_EQ(changes, 1);

    // A microphone that records from a file, then goes away in the middle of a capture.
    const auto input = dir.path() / "in.raw";
    std::vector<float> samples(44100, 0.25f);
    std::ofstream(input, std::ios::binary)
        .write(reinterpret_cast<const char*>(samples.data()),
               static_cast<std::streamsize>(samples.size() * sizeof(float)));
    SDL_setenv("SDL_DISKAUDIOFILEIN", input.c_str(), 1);
    ASSERT_TRUE(audio.startCapture(""));
    EXPECT_TRUE(audio.capturing());
    // Device numbers are SDL's own: the removal of each one in turn reaches both devices.
    for (Uint32 id = 1; id < 16 && audio.capturing(); ++id)
        audio.handleEvent(deviceEvent(SDL_AUDIODEVICEREMOVED, true, id));
    EXPECT_FALSE(audio.capturing()) << "the capture ends with its device";
    EXPECT_TRUE(log.has(engine::LogLevel::Warning, "Microphone removed"));
    for (Uint32 id = 1; id < 16; ++id)
        audio.handleEvent(deviceEvent(SDL_AUDIODEVICEREMOVED, false, id));
    EXPECT_TRUE(audio.hasOutput()) << "the default speakers take over from removed ones";
    EXPECT_TRUE(log.has(engine::LogLevel::Warning, "Audio output device removed"));

    // A microphone that will not open is none.
    SDL_setenv("SDL_DISKAUDIOFILEIN", (dir.path() / "missing.raw").c_str(), 1);
    EXPECT_FALSE(audio.startCapture(""));
    EXPECT_FALSE(audio.capturing());
}
