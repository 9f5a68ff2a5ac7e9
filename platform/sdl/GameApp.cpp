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

namespace {

bool refuse(const std::string& why) {
    std::fprintf(stderr, "soundalike: %s\n", why.c_str());
    return false;
}

// Without a display named, SDL's probing makes the libraries print lines of their own.
bool displayNamed() {
    const auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    if (set("SDL_VIDEODRIVER") || set("DISPLAY") || set("WAYLAND_DISPLAY")) return true;
    return refuse("no display found (is DISPLAY or WAYLAND_DISPLAY set?)");
}

// Without a display SDL falls back to drawing off screen, where nobody could play.
bool drawsOnScreen() {
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked))
        return refuse("no display found (is DISPLAY or WAYLAND_DISPLAY set?)");
    return true;
}

// A second copy on the same folder would write over the first one's saves.
bool aloneOnTheFolder(const engine::ObjectStoreLock& lock) {
    if (!lock.takenByAnother()) return true;
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Soundalike is already running",
                                 lock.message().c_str(), nullptr) != 0)
        logWarning(std::string("The message could not be shown: ") + SDL_GetError());
    return refuse(lock.message());
}

void loadFonts(Window& window) {
    const auto folders = fontSearchFolders();
    const auto iconFont = findIconFont(folders);
    if (!iconFont) logWarning("No Font Awesome found (fonts-font-awesome); buttons show no icons");
    if (!window.loadFonts(findFont(folders), findFont(folders, true), iconFont))
        logWarning("No DejaVu or Noto Sans font found; using the built-in face");
}

// The speakers and the microphone, with whether a microphone is there to record from.
struct DesktopAudio {
    bool haveAudio = false;
    bool microphoneAvailable = false;
    AudioDevices devices;

    void open() {
        haveAudio = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (!haveAudio)
            logWarning(std::string("No audio system; the game runs silent: ") + SDL_GetError());
        if (haveAudio) devices.openOutput();
        engine::Mixer::setOutputSampleRate(AudioDevices::kRate);
        microphoneAvailable = !microphoneNames().empty();
        engine::RingBufferCaptureSource::Hooks hooks;
        hooks.devices = [this] { return microphoneNames(); };
        hooks.open = [this](const std::string& device, int) {
            // A listed microphone that will not open (in use, permission refused) is none.
            const bool opened = devices.startCapture(device);
            if (!opened) microphoneAvailable = false;
            return opened;
        };
        hooks.close = [this] { devices.stopCapture(); };
        auto microphone = std::make_shared<engine::RingBufferCaptureSource>(hooks);
        devices.setCaptureSink(microphone.get());
        engine::Microphone::setSource(microphone);
    }
    void close() {
        devices.stopCapture();
        engine::Microphone::setSource(nullptr);
    }
    std::vector<std::string> microphoneNames() const {
        return haveAudio ? AudioDevices::deviceNames(true) : std::vector<std::string>{};
    }
    void pumpOutput() {
        devices.pumpOutput([](float* out, int frames) {
            engine::Mixer::render(out, frames, AudioDevices::kOutputChannels, AudioDevices::kRate);
        });
    }
};

// What one frame of the window hands the frame step: its input, sound, drawing and shots.
class DesktopFrames {
  public:
    DesktopFrames(const GameOptions& options, Window& window, DesktopAudio& audio,
                  SceneRenderer& renderer)
        : options_(options), window_(window), audio_(audio), renderer_(renderer) {
        if (!options.uiMapFile.empty()) uiMap_.emplace(options.uiMapFile);
    }

    // The window's events since the last frame; false once the player closes the window.
    bool pollEvents() {
        wantShot_ = false;
        bool quit = false;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (window_.handleEvent(e)) quit = true;
            if (audio_.devices.handleEvent(e)) continue;
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11) window_.toggleFullscreen();
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F12 &&
                !options_.screenshotDir.empty())
                wantShot_ = true;
        }
        return !quit;
    }

    FrameHooks hooks() {
        FrameHooks h;
        h.pumpAudio = [this] { audio_.pumpOutput(); };
        h.beginDraw = [this] { window_.beginFrame(); };
        h.context = [this] { return context(); };
        h.endDraw = [this] { window_.endFrame(wantShot_ ? &picture_ : nullptr); };
        h.afterDraw = [this] { afterDraw(); };
        return h;
    }

  private:
    RenderContext context() {
        RenderContext ctx;
        // In window points, as ImGui and the pointer count them (not drawable pixels).
        points_ = ImGui::GetIO().DisplaySize;
        ctx.layout = PortraitLayout::fit(points_.x, points_.y);
        ctx.font = window_.regularFont();
        ctx.boldFont = window_.boldFont();
        ctx.fontPixels = Window::kFontPixels;
        ctx.microphoneAvailable = audio_.microphoneAvailable;
        ctx.capturing = audio_.devices.capturing();
        ctx.listTexts = uiMap_.has_value();
        return ctx;
    }

    void afterDraw() {
        if (wantShot_) saveScreenshot(options_.screenshotDir, shotCounter_, picture_);
        if (!uiMap_) return;
        uiMap_->update({renderer_.controls(),
                        renderer_.texts(),
                        audio_.devices.capturing(),
                        static_cast<int>(points_.x),
                        static_cast<int>(points_.y),
                        &renderer_.drawnTexts(),
                        1,
                        {},
                        &renderer_.cards()});
    }

    const GameOptions& options_;
    Window& window_;
    DesktopAudio& audio_;
    SceneRenderer& renderer_;
    std::optional<UiMap> uiMap_;
    bool wantShot_ = false;
    int shotCounter_ = 0;
    ImVec2 points_;
    Window::Picture picture_;
};

// Without a vertical sync (some drivers, virtual displays) keep to about 60 frames a second
// rather than burning a core.
void keepToFrameRate(Clock::time_point frameStart) {
    const double spent = std::chrono::duration<double>(Clock::now() - frameStart).count();
    if (spent < kFrameSeconds - 0.001)
        SDL_Delay(static_cast<Uint32>((kFrameSeconds - spent) * 1000));
}

} // namespace

int runGame(const GameOptions& options) {
    const auto launched = Clock::now();
    if (!displayNamed()) return 1;
    // The window's class is the launcher's name, so that docks tie the window to its entry
    // (StartupWMClass) and Wayland finds the entry by the app id; a caller's own stays.
    setenv("SDL_VIDEO_X11_WMCLASS", SOUNDALIKE_APP_ID, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", SOUNDALIKE_APP_ID, 0);
    SDL_SetHint(SDL_HINT_APP_NAME, "Soundalike");
    SdlSession sdl(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (!sdl.ok) {
        refuse(std::string("cannot start the display: ") + SDL_GetError());
        return 1;
    }
    if (!drawsOnScreen()) return 1;
    engine::ObjectStoreLock lock(engine::Paths::persistentDataPath());
    if (!aloneOnTheFolder(lock)) return 1;
    WindowOptions wo;
    wo.fullscreen = options.fullscreen;
    std::string error;
    auto window = Window::open(wo, error);
    if (!window) {
        refuse(error);
        return 1;
    }

    engine::Engine eng;
    loadFonts(*window);
    DesktopAudio audio;
    audio.open();

    // The window draws whose turn it is from the scene's round.
    showRound(buildGameScene(eng).round);
    MicrophoneChooser chooser;
    chooser.attach(eng.scene().find("settingsMenuUI"));
    audio.devices.onDevicesChanged = [&] {
        const auto names = audio.microphoneNames();
        audio.microphoneAvailable = !names.empty();
        chooser.refresh(names);
    };

    SceneRenderer renderer;
    GlTextures textures;
    LevelMeter meter;
    FrameStats stats;
    // A stall (window dragged, machine busy) must not make the game jump ahead.
    FrameStep step(eng, renderer, textures, meter, stats, 0.1);
    DesktopFrames frames(options, *window, audio, renderer);
    const FrameHooks hooks = frames.hooks();
    auto last = Clock::now();
    // The frame of the window's closing is still drawn, as every other.
    for (bool open = true; open;) {
        open = frames.pollEvents();
        const auto now = Clock::now();
        const double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        step.run(dt, hooks, launched);
        keepToFrameRate(now);
    }
    audio.close();
    if (!options.statsFile.empty()) {
        std::ofstream out(options.statsFile);
        out << stats.report();
    }
    return 0;
}

} // namespace platform
