#pragma once
#include <cstdint>
#include <map>

#include "platform/imgui/SceneRenderer.h"

namespace platform {

// The scene's textures as OpenGL textures, uploaded again whenever their pixels were applied.
// Textures that were not drawn for a while are freed.
class GlTextures : public TextureSource {
  public:
    ~GlTextures() override;
    void* textureOf(const engine::Texture2D& texture) override;
    // Frees the textures not asked for since the previous call (once per frame).
    void endFrame();

  private:
    struct Entry {
        unsigned id = 0;
        std::uint64_t version = ~0ull;
        bool used = false;
    };
    std::map<const engine::Texture2D*, Entry> entries_;
};

} // namespace platform
