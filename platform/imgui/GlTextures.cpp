/*
 * Keeps one OpenGL texture per Texture2D, keyed by its address and created when first asked for.
 * textureOf marks the entry as used and returns its id; endFrame deletes the entries left unmarked
 * and clears the other marks for the next frame. The GL context must be current for all of it, the
 * destructor included.
 */
#include "platform/imgui/GlTextures.h"

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h> // the web build draws with WebGL 2
#else
#include <SDL_opengl.h>
#endif

namespace platform {

GlTextures::~GlTextures() {
    for (auto& [t, e] : entries_)
        glDeleteTextures(1, &e.id);
}

void* GlTextures::textureOf(const engine::Texture2D& texture) {
    Entry& e = entries_[&texture];
    e.used = true;
    if (!e.id) glGenTextures(1, &e.id);
    // A new entry holds the largest 64-bit value as its version, so its first request uploads the
    // pixels unless the texture reports that very number.
    if (e.version != texture.version()) {
        glBindTexture(GL_TEXTURE_2D, e.id);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST); // crisp diagram cells
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, texture.width(), texture.height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, texture.pixels().data());
        e.version = texture.version();
    }
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(e.id));
}

void GlTextures::endFrame() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (!it->second.used) {
            glDeleteTextures(1, &it->second.id);
            it = entries_.erase(it);
        } else {
            it->second.used = false;
            ++it;
        }
    }
}

} // namespace platform
