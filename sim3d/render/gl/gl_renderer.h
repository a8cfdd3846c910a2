// The OpenGL 3.3 renderer behind the "MSWindows" device: an offscreen
// context of its own, one framebuffer per camera, and GL buffers per clump
// that are rebuilt only when the clump changed (Clump::revision).
#pragma once

#include <QOpenGLExtraFunctions>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "sim3d/render/core/library.h"
#include "sim3d/render/gl/clump_mesh.h"

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;
class QOpenGLShaderProgram;
class QOpenGLTexture;

namespace rwl {

class GlRenderer : public Renderer, protected QOpenGLExtraFunctions {
public:
    GlRenderer();
    ~GlRenderer() override;
    // False when no OpenGL 3.3 context can be had (no display, no GL).
    bool initialise();

    bool beginUpdate(Camera& camera) override;
    void clear(Camera& camera) override;
    void renderScene(Camera& camera, Scene& scene) override;
    void endUpdate(Camera& camera) override;
    void forgetCamera(Camera& camera) override;
    void forgetClump(Clump& clump) override;

    // How many times clump buffers were built, for checks that an unchanged
    // clump keeps its buffers.
    int meshBuilds() const { return meshBuilds_; }

private:
    struct ClumpBuffers {
        std::uint32_t handle = 0;
        std::uint64_t revision = 0;
        unsigned vao = 0, vbo = 0, ebo = 0;
        std::vector<MeshRun> runs;
    };
    struct DrawItem {
        const ClumpBuffers* buffers;
        Mat4 model;
        float normalMatrix[9];
        float depth;  // of the clump's origin along the camera's look-at
    };
    struct TextureEntry {
        std::unique_ptr<QOpenGLTexture> texture;
        std::uint64_t revision = 0;
    };

    static constexpr int kTexturePruneEvery = 256;  // camera updates

    bool makeCurrent();
    void pruneTextures();
    void describeMeshVertex();
    const ClumpBuffers& buffersOf(const Clump& clump);
    void releaseBuffers(ClumpBuffers& buffers);
    QOpenGLTexture* textureOf(const Texture* texture);
    void collect(const Clump& clump, const Camera& camera, std::vector<DrawItem>& items,
                 std::vector<MeshVertex>& sprites, std::vector<const Texture*>& spriteTextures);
    void drawRuns(const std::vector<DrawItem>& items, bool blended);
    void bindTexture(std::uint32_t handle, bool repeat);
    void drawDynamic(const std::vector<MeshVertex>& vertices, GLenum primitive, int first, int count);
    void setLights(const Camera& camera, const Scene& scene);
    void drawBackdrop(const Camera& camera);
    void drawSprites(const std::vector<MeshVertex>& sprites, const std::vector<const Texture*>& textures);

    std::unique_ptr<QOffscreenSurface> surface_;
    std::unique_ptr<QOpenGLContext> context_;
    std::unique_ptr<QOpenGLShaderProgram> program_;
    std::unordered_map<const Clump*, ClumpBuffers> clumps_;
    std::unordered_map<std::uint32_t, std::unique_ptr<QOpenGLFramebufferObject>> targets_;  // by camera
    std::unordered_map<std::uint32_t, TextureEntry> textures_;                              // by texture handle
    unsigned dynamicVao_ = 0, dynamicVbo_ = 0;
    Camera* current_ = nullptr;
    int meshBuilds_ = 0;
    std::uint64_t updates_ = 0;
};

}  // namespace rwl
