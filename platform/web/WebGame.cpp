// The web platform: the game in a browser canvas.
//
// Implemented: WebGL 2 drawing by the desktop's Dear ImGui scene renderer, touch, mouse and
// keyboard (emscripten's GLFW), sound out and microphone in (paths of our own: AudioWorklets
// and rings in shared memory, the microphone from getUserMedia), a take ended
// when the page goes out of sight, a canvas that fills the page at its pixel density with the
// game kept inside the screen's safe area, the data folder kept in IndexedDB by the page's
// script, the round's state told to the page (which keeps the screen awake during a round),
// and, for the browser tests, the shown controls with their boxes (soundalike_ui_map).
// Missing, compared with the desktop: the choice of microphone (the browser picks it), F11 and
// F12 (full screen and screenshots are the browser's), --ui-map and --stats files (the page
// asks for the same lists through exported functions), headless scripts.
#include "platform/web/WebGame.h"

#include <GLES3/gl3.h>
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioRecorder.h"
#include "engine/Engine.h"
#include "engine/Microphone.h"
#include "engine/Mixer.h"
#include "engine/TaskPool.h"
#include "menu/DiskErrorNotice.h"
#include "platform/imgui/FontAtlas.h"
#include "platform/imgui/FontLocator.h"
#include "platform/imgui/FrameStats.h"
#include "platform/imgui/FrameStep.h"
#include "platform/imgui/GlTextures.h"
#include "platform/imgui/LevelMeter.h"
#include "platform/imgui/PlatformLog.h"
#include "platform/imgui/SceneRenderer.h"
#include "platform/imgui/ShownRound.h"
#include "platform/imgui/UiMap.h"
#include "platform/web/InputQueue.h"
#include "platform/web/WebAudio.h"
#include "scene/GameScene.h"
#include "state/Globals.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFontPixels = 48.f;

struct WebSession {
    GLFWwindow* window = nullptr;
    ImFont* font = nullptr;
    ImFont* boldFont = nullptr;
    engine::Engine eng;
    WebAudio audio;
    std::shared_ptr<engine::RingBufferCaptureSource> microphone;
    SceneRenderer renderer;
    GlTextures textures;
    LevelMeter meter;
    FrameStats stats;
    Clock::time_point last = Clock::now();
    Clock::time_point launched = Clock::now();
    int pixelWidth = 0, pixelHeight = 0;
    double pixelRatio = 1;  // canvas pixels per page pixel
    double renderRatio = 0; // the density drawn at, adapted to the device's speed
    double running = 0;     // seconds since the first frame
    double pacingTime = 0;  // frame time summed since the density last changed or was checked
    int pacingFrames = 0;
    // The last frame's controls, texts and cards, kept for the page's script once it asks
    // for them (the browser tests); the map is written only when asked for.
    struct Shown {
        std::vector<ShownControl> controls;
        std::vector<std::string> texts;
        std::vector<DrawnText> drawn;
        std::vector<DrawnCard> cards;
        bool capturing = false;
        int width = 0, height = 0;
        float ratio = 1;
        Insets safe;
    };
    bool mapWanted = false;
    Shown shown;
    Insets safeCss;           // the page's safe-area insets, in CSS pixels
    double insetsAge = 1e9;   // seconds since they were read
    std::string editingField; // the text field the page's keyboard types into
    std::string mirrored;     // what the page's field was last given of that text
    int roundStateTold = -1;  // what the page was last told of the round (tellPageRoundState)
};

WebSession* session = nullptr;

InputQueue keys;

void onKey(GLFWwindow* window, int key, int scancode, int action, int mods) {
    const auto kind = action == GLFW_RELEASE ? InputQueue::Kind::Release : InputQueue::Kind::Press;
    keys.add(kind, [=] { ImGui_ImplGlfw_KeyCallback(window, key, scancode, action, mods); });
}

// The canvas follows the size of the page at the screen's pixel density (or at the density the
// page fixes). A device that cannot fill that many pixels in time (a software renderer, an
// old phone) draws fewer: after a second of slow frames the density drops to where a frame
// should fit, and stays there for the visit.
void fitCanvas(WebSession& s, double dt) {
    // A tap's place is read in the density it was made in: the density holds still while the
    // player touches or types, and for half a second after. The page's own stamp counts the
    // events that arrived since the last frame, which this frame has not read yet.
    const ImGuiIO& io = ImGui::GetIO();
    const double sinceEvent = EM_ASM_DOUBLE(
        { return (performance.now() - (window.soundalikeLastInput || -1e9)) / 1000; });
    const bool held =
        s.renderRatio > 0 && (io.MouseDown[0] || io.WantTextInput || sinceEvent < 0.5);
    // A page may fix the density itself (window.soundalikePixelRatio): then it does not adapt.
    const double fixed = EM_ASM_DOUBLE({ return window.soundalikePixelRatio || 0; });
    const double device = std::max(1.0, emscripten_get_device_pixel_ratio());
    if (fixed > 0) {
        if (!held || s.renderRatio <= 0) s.renderRatio = std::clamp(fixed, 1.0, device);
    } else if (s.renderRatio <= 0 || (s.renderRatio > device && !held)) {
        s.renderRatio = device;
    }
    s.running += dt;
    // The first frames (shaders, the font atlas) are slow anywhere: they do not count.
    if (held || fixed > 0 || s.running < 2) {
        s.pacingTime = 0;
        s.pacingFrames = 0;
    }
    s.pacingTime += dt;
    ++s.pacingFrames;
    const double mean = s.pacingTime / s.pacingFrames;
    if (s.pacingTime >= 1 && mean > 1 / 50.0 && s.renderRatio > 1) {
        // Filling costs the square of the density: one step to where a frame should fit.
        const double fit = s.renderRatio * std::sqrt((1 / 65.0) / mean);
        s.renderRatio = std::max(1.0, std::floor(fit * 4) / 4);
        s.pacingTime = 0;
        s.pacingFrames = 0;
    } else if (s.pacingTime >= 1) {
        s.pacingTime = 0;
        s.pacingFrames = 0;
    }
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
    s.pixelRatio = s.renderRatio;
    const int w = std::max(1, static_cast<int>(std::lround(cssWidth * s.pixelRatio)));
    const int h = std::max(1, static_cast<int>(std::lround(cssHeight * s.pixelRatio)));
    if (w == s.pixelWidth && h == s.pixelHeight) return;
    s.pixelWidth = w;
    s.pixelHeight = h;
    emscripten_set_canvas_element_size("#canvas", w, h);
    // GLFW's own resize would ask for full screen whenever the size equals the screen's.
    EM_ASM(
        {
            if (GLFW.active) {
                GLFW.active.width = $0;
                GLFW.active.height = $1;
            }
        },
        w, h);
}

// The page keeps the screen awake from a round's start to its final ranking, and offers a new
// version of the site on the main page only: it is told whenever either changes.
void tellPageRoundState(WebSession& s) {
    using State = Globals::State;
    const State state = Globals::currentState;
    const bool inRound = state != State::Start && state != State::endResults;
    const bool mainPage = state == State::Start && Globals::menuState == Globals::menuTab::main;
    const int told = (inRound ? 1 : 0) | (mainPage ? 2 : 0);
    if (told == s.roundStateTold) return;
    s.roundStateTold = told;
    EM_ASM({ window.soundalikeRoundState&& window.soundalikeRoundState($0 != 0, $1 != 0); },
           inRound ? 1 : 0, mainPage ? 1 : 0);
}

// The page's safe area (a notch, rounded corners, the home bar: the CSS env(safe-area-inset-*)
// of a page with viewport-fit=cover), read twice a second from an element that pads itself by
// them; a page may fix them in CSS pixels (window.soundalikeSafeArea = {top, right, bottom,
// left}).
void readInsets(WebSession& s, double dt) {
    s.insetsAge += dt;
    if (s.insetsAge < 0.5) return;
    s.insetsAge = 0;
    auto side = [&](int i) {
        return static_cast<float>(EM_ASM_DOUBLE(
            {
                const names = "top right bottom left".split(" "); // no commas in EM_ASM
                const fixed = window.soundalikeSafeArea;
                if (fixed) return Number(fixed[names[$0]]) || 0;
                let probe = window.soundalikeInsetProbe;
                if (!probe) {
                    probe = document.createElement("div");
                    probe.style.cssText = "position:fixed;left:0;top:0;visibility:hidden;" +
                                          "pointer-events:none;padding:" +
                                          "env(safe-area-inset-top) env(safe-area-inset-right) " +
                                          "env(safe-area-inset-bottom) env(safe-area-inset-left)";
                    document.body.appendChild(probe);
                    window.soundalikeInsetProbe = probe;
                }
                return parseFloat(getComputedStyle(probe)["padding-" + names[$0]]) || 0;
            },
            i));
    };
    s.safeCss = {side(3), side(0), side(1), side(2)};
}

// Ends the running take as when its time is up, with every sample the microphone delivered.
void endTakes(WebSession& s) {
    s.audio.pollCapture();
    engine::Microphone::pump(0);
    for (auto* recorder : s.eng.scene().components<AudioRecorder>(true))
        if (recorder->isRecording) recorder->timeUp();
    engine::Microphone::End(""); // a capture no recorder owned
}

// A take the browser cut short (it took the microphone away, or the page fell so far behind
// that the capture lost samples) ends where its samples end, and the player is told.
void endTakeCutShort(WebSession& s) {
    const WebCapture& capture = s.audio.capture();
    if (!capture.open() || !(capture.ended() || capture.overflowed())) return;
    const bool lost = capture.overflowed();
    endTakes(s);
    s.audio.stopCapture();
    if (lost)
        diskError::show("The recording stopped early: the browser fell behind the microphone");
}

// A phone shows its keyboard only for a page's own text field: while the game edits a text,
// the page's hidden field holds the focus, starting from the text being edited, and hands
// over every change made to it.
void mirrorTyping(WebSession& s) {
    const auto& typing = s.renderer.typing();
    const std::string field = typing ? typing->field : std::string();
    if (field != s.editingField) {
        s.editingField = field;
        s.mirrored = typing ? typing->text : std::string();
        EM_ASM({ window.soundalikeKeyboard&& window.soundalikeKeyboard($0, UTF8ToString($1)); },
               typing ? 1 : 0, s.mirrored.c_str());
    } else if (typing && typing->text != s.mirrored) {
        // Changed by other means (a real keyboard's Backspace, the length limit): the page's
        // field follows, unless the phone's keyboard is composing a word in it.
        s.mirrored = typing->text;
        EM_ASM({ window.soundalikeKeyboardText&& window.soundalikeKeyboardText(UTF8ToString($0)); },
               s.mirrored.c_str());
    }
}

void frame(void*) {
    WebSession& s = *session;
    const auto now = Clock::now();
    const double dt = std::chrono::duration<double>(now - s.last).count();
    s.last = now;
    fitCanvas(s, dt);
    readInsets(s, dt);

    ImVec2 points;
    const auto ratio = static_cast<float>(s.pixelRatio);
    const Insets safe{s.safeCss.left * ratio, s.safeCss.top * ratio, s.safeCss.right * ratio,
                      s.safeCss.bottom * ratio};
    FrameHooks hooks;
    hooks.beforeStep = [&s] {
        s.audio.pollCapture();
        endTakeCutShort(s);
    };
    hooks.pumpAudio = [&s] { s.audio.pumpOutput(); };
    hooks.beginDraw = [] {
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplGlfw_NewFrame();
        ImGui::NewFrame();
    };
    hooks.context = [&] {
        RenderContext ctx;
        points = ImGui::GetIO().DisplaySize;
        ctx.layout = PortraitLayout::fit(points.x, points.y, ratio, safe);
        ctx.font = s.font;
        ctx.boldFont = s.boldFont;
        ctx.fontPixels = kFontPixels;
        ctx.microphoneAvailable = !s.audio.refused();
        ctx.capturing = s.audio.capturing();
        ctx.listTexts = true;
        return ctx;
    };
    hooks.endDraw = [&s] {
        mirrorTyping(s);
        ImGui::Render();
        glViewport(0, 0, s.pixelWidth, s.pixelHeight);
        glClearColor(0.05f, 0.05f, 0.08f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    };
    hooks.afterDraw = [&] {
        keys.endFrame();
        if (s.mapWanted)
            s.shown = {s.renderer.controls(),
                       s.renderer.texts(),
                       s.renderer.drawnTexts(),
                       s.renderer.cards(),
                       s.audio.capturing(),
                       static_cast<int>(points.x),
                       static_cast<int>(points.y),
                       ratio,
                       safe};
        tellPageRoundState(s);
    };
    // The game's clock keeps up with a frame of up to half a second (a slow save, a busy
    // phone), as the speakers play on through it and the music follows the clock.
    FrameStep(s.eng, s.renderer, s.textures, s.meter, s.stats, 0.5).run(dt, hooks, s.launched);
}

} // namespace

void runWebGame() {
    if (!glfwInit()) {
        logError("The browser gave no canvas to draw in");
        return;
    }
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    session = new WebSession; // lives as long as the page
    WebSession& s = *session;
    s.window = glfwCreateWindow(540, 960, "Soundalike", nullptr, nullptr);
    if (!s.window) {
        logError("The browser has no WebGL 2");
        return;
    }
    glfwMakeContextCurrent(s.window);
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    // The page keeps its own pointer: emscripten's GLFW would hide it by locking it, which a
    // browser refuses outside a user's gesture.
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    ImGui_ImplGlfw_InitForOpenGL(s.window, true);
    glfwSetKeyCallback(s.window, onKey); // in place of ImGui's, which it calls

    ImGui_ImplOpenGL3_Init("#version 300 es");
    fitCanvas(s, 0);

    const auto folders = fontSearchFolders();
    const GameFonts fonts = loadGameFonts(findFont(folders), findFont(folders, true),
                                          findIconFont(folders), kFontPixels);
    s.font = fonts.regular;
    s.boldFont = fonts.bold;

    s.audio.openOutput();
    engine::Mixer::setOutputSampleRate(WebAudio::kRate);
    engine::RingBufferCaptureSource::Hooks hooks;
    hooks.devices = [] { return std::vector<std::string>{"Microphone"}; };
    hooks.open = [](const std::string&, int) { return session->audio.startCapture(); };
    hooks.close = [] { session->audio.stopCapture(); };
    s.microphone = std::make_shared<engine::RingBufferCaptureSource>(hooks);
    s.audio.setCaptureSink(s.microphone.get());
    engine::Microphone::setSource(s.microphone);

    // The page draws whose turn it is from the scene's round.
    showRound(buildGameScene(s.eng).round);
    emscripten_set_main_loop_arg(frame, nullptr, 0, false);
}

} // namespace platform

// --- for the page's script -----------------------------------------------------------------
extern "C" {

// The shown controls and texts with their boxes in canvas pixels, as the desktop's --ui-map
// writes them, with the pixel ratio they were drawn at (CSS pixels = canvas pixels / ratio)
// and the safe area. The first call starts keeping them: it answers "{}".
EMSCRIPTEN_KEEPALIVE const char* soundalike_ui_map() {
    static std::string out;
    if (!platform::session) return "{}";
    auto& s = *platform::session;
    s.mapWanted = true;
    const auto& m = s.shown;
    out = platform::UiMap::toJson(
        {m.controls, m.texts, m.capturing, m.width, m.height, &m.drawn, m.ratio, m.safe, &m.cards});
    return out.c_str();
}

// The frame timings so far, as the desktop's --stats file holds them.
EMSCRIPTEN_KEEPALIVE const char* soundalike_frame_stats() {
    static std::string out;
    out = platform::session ? platform::session->stats.report() : "";
    return out.c_str();
}

// A change of the page's hidden field (a phone's keyboard, a pasted or corrected word): the
// characters it took away before its caret, then the text it put there; the game applies both
// at its own caret.
EMSCRIPTEN_KEEPALIVE void soundalike_edit_text(int erased, const char* text) {
    if (!platform::session) return;
    for (int i = 0; i < std::min(erased, 256); ++i) {
        platform::onKey(platform::session->window, GLFW_KEY_BACKSPACE, 0, GLFW_PRESS, 0);
        platform::onKey(platform::session->window, GLFW_KEY_BACKSPACE, 0, GLFW_RELEASE, 0);
    }
    if (!text || !*text) return;
    platform::keys.add(platform::InputQueue::Kind::Text, [typed = std::string(text)] {
        ImGui::GetIO().AddInputCharactersUTF8(typed.c_str());
    });
}

// The page went out of sight (the phone locked, a call came in): a take ends as when its time
// is up. The page pauses the sound itself.
EMSCRIPTEN_KEEPALIVE void soundalike_page_hidden() {
    if (platform::session) platform::endTakes(*platform::session);
}

// The page's storage refused a write: the player is told as for a full disk.
EMSCRIPTEN_KEEPALIVE void soundalike_storage_failed() {
    diskError::show("Your sounds could not be kept in this browser's storage");
}
}
