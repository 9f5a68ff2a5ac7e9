#include "platform/sdl/Window.h"

#include "platform/imgui/FontAtlas.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <memory>

#include "engine/Log.h"
#include "engine/Paths.h"

namespace platform {

namespace {

// The launcher's icon on the window too (docks and task switchers show it): the installed
// hicolor PNG, or the build tree's. A missing icon leaves the system's default.
void setWindowIcon(SDL_Window* window) {
    const auto path = engine::Paths::installedPath(std::string("icons/hicolor/128x128/apps/") +
                                                   SOUNDALIKE_APP_ID + ".png");
    int w = 0, h = 0, channels = 0;
    const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load(path.c_str(), &w, &h, &channels, 4), stbi_image_free);
    if (!pixels) {
        engine::Log::info("No window icon: cannot read " + path.string());
        return;
    }
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.get(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

} // namespace

std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string& error) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    std::unique_ptr<Window> w(new Window);
    w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
    if (!w->window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(w->window_, 180, 320);
    setWindowIcon(w->window_);
    w->gl_ = SDL_GL_CreateContext(w->window_);
    if (!w->gl_) {
        error = std::string("cannot create an OpenGL 3.3 context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->window_, w->gl_);
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // the layout is the game's, nothing to remember
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    ImGui_ImplSDL2_InitForOpenGL(w->window_, w->gl_);
    if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
        error = "cannot set up OpenGL drawing (OpenGL 3.3 needed)";
        return nullptr;
    }
    return w;
}

Window::~Window() {
    if (ImGui::GetCurrentContext()) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
    }
    if (gl_) SDL_GL_DeleteContext(gl_);
    if (window_) SDL_DestroyWindow(window_);
}

bool Window::loadFonts(const std::optional<std::filesystem::path>& regular,
                       const std::optional<std::filesystem::path>& bold,
                       const std::optional<std::filesystem::path>& icons) {
    const GameFonts fonts = loadGameFonts(regular, bold, icons, kFontPixels);
    regular_ = fonts.regular;
    bold_ = fonts.bold;
    return fonts.found;
}

bool Window::handleEvent(const SDL_Event& e) {
    // ImGui sees only whether a key is down when a frame starts: a key released in the same
    // frame as it was pressed (a quick tap, a slow frame, a pasted burst) would never count.
    // Its release waits for the next frame.
    if (e.type == SDL_KEYUP && std::find(pressedThisFrame_.begin(), pressedThisFrame_.end(),
                                         e.key.keysym.scancode) != pressedThisFrame_.end()) {
        lateReleases_.push_back(e);
        return false;
    }
    ImGui_ImplSDL2_ProcessEvent(&e);
    if (e.type == SDL_KEYDOWN) {
        pressedThisFrame_.push_back(e.key.keysym.scancode);
        // The modifiers held with this key, not those left when the events were read.
        ImGuiIO& io = ImGui::GetIO();
        const Uint16 mod = e.key.keysym.mod;
        io.KeyShift = (mod & KMOD_SHIFT) != 0;
        io.KeyCtrl = (mod & KMOD_CTRL) != 0;
        io.KeyAlt = (mod & KMOD_ALT) != 0;
        io.KeySuper = (mod & KMOD_GUI) != 0;
    }
    if (e.type == SDL_QUIT) return true;
    return e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE &&
           e.window.windowID == SDL_GetWindowID(window_);
}

void Window::beginFrame() {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    // The pointer where its own events put it in the window. The backend subtracts the
    // window's position from the screen's pointer, and SDL keeps the position the window was
    // opened at when it is moved without a window manager: every click would miss.
    if (SDL_GetMouseFocus() == window_) {
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        ImGui::GetIO().MousePos = ImVec2(static_cast<float>(x), static_cast<float>(y));
    }
    ImGui::NewFrame();
}

void Window::endFrame(Picture* picture) {
    ImGui::Render();
    glViewport(0, 0, width(), height());
    glClearColor(0.05f, 0.05f, 0.08f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    if (picture) readBackBuffer(*picture);
    SDL_GL_SwapWindow(window_);
    pressedThisFrame_.clear();
    for (const SDL_Event& up : lateReleases_)
        ImGui_ImplSDL2_ProcessEvent(&up);
    lateReleases_.clear();
}

int Window::width() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int Window::height() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

void Window::readBackBuffer(Picture& p) const {
    const int w = width(), h = height();
    std::vector<unsigned char> rows(static_cast<std::size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // OpenGL counts rows from the bottom; images from the top.
    p.width = w;
    p.height = h;
    p.rgba.resize(rows.size());
    const std::size_t stride = static_cast<std::size_t>(w) * 4;
    for (int y = 0; y < h; ++y)
        std::copy_n(&rows[(h - 1 - y) * stride], stride, &p.rgba[y * stride]);
}

void Window::toggleFullscreen() {
    const bool on = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, on ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool writePng(const std::filesystem::path& file, const std::vector<unsigned char>& rgba, int width,
              int height) {
    if (width <= 0 || height <= 0 || rgba.size() < std::size_t(width) * height * 4) return false;
    return stbi_write_png(file.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

} // namespace platform
