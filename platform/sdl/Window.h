#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SDL_events.h>

struct SDL_Window;
struct ImFont;

namespace platform {

struct WindowOptions {
    std::string title = "Soundalike";
    int width = 540;
    int height = 960;
    bool fullscreen = false;
    bool vsync = true;
};

// The game's window: SDL2 with an OpenGL 3.3 core context and Dear ImGui drawing into it.
class Window {
  public:
    // SDL's video subsystem must be initialised. On failure `error` holds one clear line.
    static std::unique_ptr<Window> open(const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Loads the game's type face, with the icon font merged into each face; false (and
    // ImGui's built-in face) when no face is found.
    bool loadFonts(const std::optional<std::filesystem::path>& regular,
                   const std::optional<std::filesystem::path>& bold,
                   const std::optional<std::filesystem::path>& icons = std::nullopt);
    ImFont* regularFont() const { return regular_; }
    ImFont* boldFont() const { return bold_; }
    // Size in pixels at which the faces are rasterised; text is scaled from it.
    static constexpr float kFontPixels = 48.f;

    // Gives an event to ImGui; true when the window was asked to close.
    bool handleEvent(const SDL_Event& e);
    void beginFrame();
    // The frame's picture as RGBA rows, top row first.
    struct Picture {
        std::vector<unsigned char> rgba;
        int width = 0, height = 0;
    };
    // Draws ImGui's lists and swaps; when `picture` is given, the frame is copied into it first.
    void endFrame(Picture* picture = nullptr);

    int width() const; // drawable size in pixels
    int height() const;
    void toggleFullscreen();

  private:
    Window() = default;
    void readBackBuffer(Picture& p) const;
    SDL_Window* window_ = nullptr;
    void* gl_ = nullptr;
    ImFont* regular_ = nullptr;
    ImFont* bold_ = nullptr;
    std::vector<int> pressedThisFrame_;   // scancodes
    std::vector<SDL_Event> lateReleases_; // given to ImGui after the frame
};

// Writes RGBA rows as a PNG file; false on failure.
bool writePng(const std::filesystem::path& file, const std::vector<unsigned char>& rgba, int width,
              int height);

} // namespace platform
