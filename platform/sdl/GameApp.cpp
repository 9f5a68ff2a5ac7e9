#include "platform/sdl/GameApp.h"

#include <SDL.h>
#include <imgui.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/Engine.h"
#include "engine/Microphone.h"
#include "engine/Mixer.h"
#include "engine/ObjectStoreLock.h"
#include "engine/Paths.h"
#include "platform/imgui/FontLocator.h"
#include "platform/imgui/FrameStats.h"
#include "platform/imgui/FrameStep.h"
#include "platform/imgui/GlTextures.h"
#include "platform/imgui/LevelMeter.h"
#include "platform/imgui/PlatformLog.h"
#include "platform/imgui/SceneRenderer.h"
#include "platform/imgui/ShownRound.h"
#include "platform/imgui/UiMap.h"
#include "platform/sdl/AudioDevices.h"
#include "platform/sdl/MicrophoneChooser.h"
#include "platform/sdl/Window.h"
#include "scene/GameScene.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrameSeconds = 1.0 / 60;

struct SdlSession {
    bool ok = false;
    explicit SdlSession(Uint32 flags) { ok = SDL_Init(flags) == 0; }
    ~SdlSession() { SDL_Quit(); }
};

void saveScreenshot(const std::string& folder, int& counter, const Window::Picture& picture) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    char name[64];
    std::snprintf(name, sizeof name, "shot-%03d.png", counter++);
    const auto file = std::filesystem::path(folder) / name;
    if (writePng(file, picture.rgba, picture.width, picture.height))
        logInfo("Screenshot saved: " + file.string());
    else
        logError("Screenshot could not be written: " + file.string());
}

} // namespace

int listAudioDevices() {
    SdlSession sdl(SDL_INIT_AUDIO);
    if (!sdl.ok) {
        std::fprintf(stderr, "soundalike: no audio system: %s\n", SDL_GetError());
        return 1;
    }
    std::printf("Audio driver: %s\n", SDL_GetCurrentAudioDriver());
    for (bool capture : {false, true}) {
        std::printf("%s:\n", capture ? "Capture devices" : "Output devices");
        const auto names = AudioDevices::deviceNames(capture);
        if (names.empty()) std::printf("  (none)\n");
        for (const auto& n : names)
            std::printf("  %s\n", n.c_str());
    }
    return 0;
}

int runGame(const GameOptions& options) {
    const auto launched = Clock::now();
    // Without a display named, SDL's probing makes the libraries print lines of their own.
    const auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    if (!set("SDL_VIDEODRIVER") && !set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "soundalike: no display found (is DISPLAY or WAYLAND_DISPLAY set?)\n");
        return 1;
    }
    // The window's class is the launcher's name, so that docks tie the window to its entry
    // (StartupWMClass) and Wayland finds the entry by the app id; a caller's own stays.
    setenv("SDL_VIDEO_X11_WMCLASS", SOUNDALIKE_APP_ID, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", SOUNDALIKE_APP_ID, 0);
    SDL_SetHint(SDL_HINT_APP_NAME, "Soundalike");
    SdlSession sdl(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (!sdl.ok) {
        std::fprintf(stderr, "soundalike: cannot start the display: %s\n", SDL_GetError());
        return 1;
    }
    // Without a display SDL falls back to drawing off screen, where nobody could play.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
        std::fprintf(stderr, "soundalike: no display found (is DISPLAY or WAYLAND_DISPLAY set?)\n");
        return 1;
    }
    // A second copy on the same folder would write over the first one's saves.
    engine::ObjectStoreLock lock(engine::Paths::persistentDataPath());
    if (lock.takenByAnother()) {
        std::fprintf(stderr, "soundalike: %s\n", lock.message().c_str());
        if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Soundalike is already running",
                                     lock.message().c_str(), nullptr) != 0)
            logWarning(std::string("The message could not be shown: ") + SDL_GetError());
        return 1;
    }
    WindowOptions wo;
    wo.fullscreen = options.fullscreen;
    std::string error;
    auto window = Window::open(wo, error);
    if (!window) {
        std::fprintf(stderr, "soundalike: %s\n", error.c_str());
        return 1;
    }

    engine::Engine eng;
    const auto folders = fontSearchFolders();
    const auto iconFont = findIconFont(folders);
    if (!iconFont) logWarning("No Font Awesome found (fonts-font-awesome); buttons show no icons");
    if (!window->loadFonts(findFont(folders), findFont(folders, true), iconFont))
        logWarning("No DejaVu or Noto Sans font found; using the built-in face");

    const bool haveAudio = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!haveAudio)
        logWarning(std::string("No audio system; the game runs silent: ") + SDL_GetError());
    AudioDevices audio;
    if (haveAudio) audio.openOutput();
    engine::Mixer::setOutputSampleRate(AudioDevices::kRate);
    engine::RingBufferCaptureSource::Hooks hooks;
    hooks.devices = [haveAudio] {
        return haveAudio ? AudioDevices::deviceNames(true) : std::vector<std::string>{};
    };
    bool microphoneAvailable = haveAudio && !AudioDevices::deviceNames(true).empty();
    hooks.open = [&audio, &microphoneAvailable](const std::string& device, int) {
        // A listed microphone that will not open (in use, permission refused) is none.
        const bool opened = audio.startCapture(device);
        if (!opened) microphoneAvailable = false;
        return opened;
    };
    hooks.close = [&audio] { audio.stopCapture(); };
    auto microphone = std::make_shared<engine::RingBufferCaptureSource>(hooks);
    audio.setCaptureSink(microphone.get());
    engine::Microphone::setSource(microphone);

    // The window draws whose turn it is from the scene's round.
    showRound(buildGameScene(eng).round);
    MicrophoneChooser chooser;
    chooser.attach(eng.scene().find("settingsMenuUI"));
    audio.onDevicesChanged = [&] {
        const auto names = haveAudio ? AudioDevices::deviceNames(true) : std::vector<std::string>{};
        microphoneAvailable = !names.empty();
        chooser.refresh(names);
    };

    SceneRenderer renderer;
    GlTextures textures;
    LevelMeter meter;
    std::optional<UiMap> uiMap;
    if (!options.uiMapFile.empty()) uiMap.emplace(options.uiMapFile);
    FrameStats stats;
    // A stall (window dragged, machine busy) must not make the game jump ahead.
    FrameStep step(eng, renderer, textures, meter, stats, 0.1);
    int shotCounter = 0;
    bool quit = false;
    auto last = Clock::now();
    while (!quit) {
        bool wantShot = false;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (window->handleEvent(e)) quit = true;
            if (audio.handleEvent(e)) continue;
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11) window->toggleFullscreen();
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F12 &&
                !options.screenshotDir.empty())
                wantShot = true;
        }
        const auto now = Clock::now();
        const double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        ImVec2 points;
        Window::Picture picture;
        FrameHooks hooks;
        hooks.pumpAudio = [&audio] {
            audio.pumpOutput([](float* out, int frames) {
                engine::Mixer::render(out, frames, AudioDevices::kOutputChannels,
                                      AudioDevices::kRate);
            });
        };
        hooks.beginDraw = [&] { window->beginFrame(); };
        hooks.context = [&] {
            RenderContext ctx;
            // In window points, as ImGui and the pointer count them (not drawable pixels).
            points = ImGui::GetIO().DisplaySize;
            ctx.layout = PortraitLayout::fit(points.x, points.y);
            ctx.font = window->regularFont();
            ctx.boldFont = window->boldFont();
            ctx.fontPixels = Window::kFontPixels;
            ctx.microphoneAvailable = microphoneAvailable;
            ctx.capturing = audio.capturing();
            ctx.listTexts = uiMap.has_value();
            return ctx;
        };
        hooks.endDraw = [&] { window->endFrame(wantShot ? &picture : nullptr); };
        hooks.afterDraw = [&] {
            if (wantShot) saveScreenshot(options.screenshotDir, shotCounter, picture);
            if (uiMap)
                uiMap->update({renderer.controls(),
                               renderer.texts(),
                               audio.capturing(),
                               static_cast<int>(points.x),
                               static_cast<int>(points.y),
                               &renderer.drawnTexts(),
                               1,
                               {},
                               &renderer.cards()});
        };
        step.run(dt, hooks, launched);

        // Without a vertical sync (some drivers, virtual displays) keep to about 60 frames a
        // second rather than burning a core.
        const double spent = std::chrono::duration<double>(Clock::now() - now).count();
        if (spent < kFrameSeconds - 0.001)
            SDL_Delay(static_cast<Uint32>((kFrameSeconds - spent) * 1000));
    }
    audio.stopCapture();
    engine::Microphone::setSource(nullptr);
    if (!options.statsFile.empty()) {
        std::ofstream out(options.statsFile);
        out << stats.report();
    }
    return 0;
}

} // namespace platform
