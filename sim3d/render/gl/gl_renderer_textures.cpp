// The renderer's GL copies of textures: made on first use, remade when the
// texture changed, dropped some time after the texture is gone.
#include <QOpenGLTexture>
#include <cstddef>
#include <unordered_set>

#include "sim3d/render/gl/gl_renderer.h"

namespace rwl {

void GlRenderer::pruneTextures() {
    // Destroyed textures leave their GL copies behind; now and then they go.
    std::unordered_set<std::uint32_t> live;
    Library::get().findTexture([&live](const Texture& t) {
        live.insert(t.handle);
        return false;
    });
    std::erase_if(textures_, [&live](const auto& entry) { return !live.count(entry.first); });
}

QOpenGLTexture* GlRenderer::textureOf(const Texture* texture) {
    if (!texture || texture->width <= 0 || texture->height <= 0 ||
        texture->pixels.size() < static_cast<std::size_t>(texture->width) * static_cast<std::size_t>(texture->height))
        return nullptr;
    TextureEntry& entry = textures_[texture->handle];
    if (entry.texture && entry.revision == texture->revision) return entry.texture.get();
    entry.texture = std::make_unique<QOpenGLTexture>(QOpenGLTexture::Target2D);
    entry.texture->setFormat(QOpenGLTexture::RGBA8_UNorm);
    entry.texture->setSize(texture->width, texture->height);
    entry.texture->allocateStorage();
    // 0xAARRGGBB words are B, G, R, A bytes in memory; rows top first, so
    // v = 0 is the bitmap's top.
    entry.texture->setData(QOpenGLTexture::BGRA, QOpenGLTexture::UInt8, texture->pixels.data());
    entry.texture->setMinMagFilters(QOpenGLTexture::Linear, QOpenGLTexture::Linear);
    entry.revision = texture->revision;
    return entry.texture.get();
}

void GlRenderer::bindTexture(std::uint32_t handle, bool repeat) {
    QOpenGLTexture* texture = nullptr;
    if (handle) {
        Library& lib = Library::get();
        const int error = lib.lastError;  // a lookup of drawing is no caller's error
        texture = textureOf(lib.texture(handle));
        lib.lastError = error;
    }
    program_->setUniformValue("uTextured", texture != nullptr);
    if (!texture) return;
    texture->setWrapMode(repeat ? QOpenGLTexture::Repeat : QOpenGLTexture::ClampToEdge);
    texture->bind(0);
    program_->setUniformValue("uTexture", 0);
}

}  // namespace rwl
