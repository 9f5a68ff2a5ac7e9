#pragma once
// What the window hands the renderer each frame: the canvas's place, the faces, the textures
// and the microphone's state.
#include "engine/Engine.h"
#include "engine/Ui.h"
#include "platform/imgui/PortraitLayout.h"

struct ImFont;

namespace platform {

// Turns a texture of the scene into something ImGui can draw (an OpenGL texture in the
// window; nothing in tests, where images become plain boxes).
class TextureSource {
  public:
    virtual ~TextureSource() = default;
    virtual void* textureOf(const engine::Texture2D& texture) = 0;
};

struct RenderContext {
    PortraitLayout layout;
    ImFont* font = nullptr;     // ImGui's current font when null
    ImFont* boldFont = nullptr; // names and titles; the regular face when null
    float fontPixels = 48;      // size the face was rasterised at
    TextureSource* textures = nullptr;
    bool microphoneAvailable = true;
    bool capturing = false;
    float inputLevel = 0;   // 0..1, shown under record buttons while capturing
    bool listTexts = false; // fill ShownControl::around (for the window tests' map)
};

} // namespace platform
