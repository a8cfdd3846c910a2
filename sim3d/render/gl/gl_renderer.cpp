#include "sim3d/render/gl/gl_renderer.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>
#include <algorithm>
#include <cstddef>
#include <unordered_set>

#include "platform/log/logger.h"
#include "sim3d/render/gl/camera_picture.h"
#include "sim3d/render/gl/gl_camera_matrix.h"
#include "sim3d/render/gl/gl_shaders.h"
#include "sim3d/render/rwl.h"
#include "sim3d/render/view/camera_frame.h"

namespace rwl {

namespace {
// The upper 3 x 3 of the inverse, laid out as GLSL's column-major mat3, turns
// normals of the clump's frame into the world's.
void normalMatrixOf(const Mat4& model, float out[9]) {
    Mat4 inverse;
    if (!invert(model, inverse)) inverse = Mat4{};
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row) out[column * 3 + row] = inverse.m[row][column];
}

MeshVertex flatVertex(float x, float y, float z, float u, float v) {
    return {{x, y, z}, {0, 0, 1}, {1, 1, 1, 1}, {u, v}, {1, 0, 0, 0}};
}
}  // namespace

GlRenderer::GlRenderer() = default;

GlRenderer::~GlRenderer() {
    if (!context_ || !makeCurrent()) return;
    for (auto& [clump, buffers] : clumps_) releaseBuffers(buffers);
    clumps_.clear();
    targets_.clear();
    textures_.clear();
    program_.reset();
    if (dynamicVbo_) glDeleteBuffers(1, &dynamicVbo_);
    if (dynamicVao_) glDeleteVertexArrays(1, &dynamicVao_);
    context_->doneCurrent();
}

bool GlRenderer::initialise() {
    // Offscreen surfaces and contexts need the application's GUI side.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    context_ = std::make_unique<QOpenGLContext>();
    context_->setFormat(format);
    if (!context_->create() || context_->format().version() < qMakePair(3, 3)) return false;
    surface_ = std::make_unique<QOffscreenSurface>();
    surface_->setFormat(context_->format());
    surface_->create();
    if (!surface_->isValid() || !makeCurrent()) return false;
    initializeOpenGLFunctions();
    program_ = std::make_unique<QOpenGLShaderProgram>();
    if (!program_->addShaderFromSourceCode(QOpenGLShader::Vertex, kSceneVertexShader) ||
        !program_->addShaderFromSourceCode(QOpenGLShader::Fragment, kSceneFragmentShader) || !program_->link()) {
        platform::log_message(platform::LOG_ERROR,
                              "RWL21: the scene shaders do not build: " + program_->log().toStdString());
        return false;
    }
    glGenVertexArrays(1, &dynamicVao_);
    glGenBuffers(1, &dynamicVbo_);
    glBindVertexArray(dynamicVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynamicVbo_);
    describeMeshVertex();
    glBindVertexArray(0);
    return true;
}

bool GlRenderer::makeCurrent() { return context_->makeCurrent(surface_.get()); }

void GlRenderer::describeMeshVertex() {
    const auto attribute = [this](GLuint index, GLint size, std::size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offset));
    };
    attribute(0, 3, offsetof(MeshVertex, position));
    attribute(1, 3, offsetof(MeshVertex, normal));
    attribute(2, 4, offsetof(MeshVertex, colour));
    attribute(3, 2, offsetof(MeshVertex, uv));
    attribute(4, 4, offsetof(MeshVertex, surface));
}

bool GlRenderer::beginUpdate(Camera& camera) {
    if (!makeCurrent()) return false;
    const QSize size(viewportWidth(camera), viewportHeight(camera));
    auto& target = targets_[camera.handle];
    if (!target || target->size() != size) {
        target = std::make_unique<QOpenGLFramebufferObject>(size, QOpenGLFramebufferObject::Depth);
        if (!target->isValid()) {
            targets_.erase(camera.handle);
            return false;
        }
    }
    target->bind();
    glViewport(0, 0, size.width(), size.height());
    current_ = &camera;
    if (++updates_ % kTexturePruneEvery == 0) pruneTextures();
    return true;
}

void GlRenderer::pruneTextures() {
    // Destroyed textures leave their GL copies behind; now and then they go.
    std::unordered_set<std::uint32_t> live;
    Library::get().findTexture([&live](const Texture& t) {
        live.insert(t.handle);
        return false;
    });
    std::erase_if(textures_, [&live](const auto& entry) { return !live.count(entry.first); });
}

void GlRenderer::clear(Camera& camera) {
    if (current_ != &camera) return;
    glDepthMask(GL_TRUE);
    glClearColor(camera.background.r, camera.background.g, camera.background.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawBackdrop(camera);
}

void GlRenderer::endUpdate(Camera& camera) {
    if (current_ != &camera) return;
    const auto it = targets_.find(camera.handle);
    if (it != targets_.end()) {
        // Read straight into the camera's picture, reusing its memory when no
        // copy of the last one is held elsewhere.
        QImage& image = cameraPicture(camera).image;
        const QSize size = it->second->size();
        // B, G, R, A bytes are RGB32's words (the picture stays opaque), the
        // format QPainter puts on a window fastest.
        if (image.size() != size || image.format() != QImage::Format_RGB32)
            image = QImage(size, QImage::Format_RGB32);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, size.width(), size.height(), GL_BGRA, GL_UNSIGNED_BYTE, image.bits());
        it->second->release();
    }
    current_ = nullptr;
}

void GlRenderer::forgetCamera(Camera& camera) {
    if (current_ == &camera) current_ = nullptr;
    if (targets_.count(camera.handle) && makeCurrent()) targets_.erase(camera.handle);
}

void GlRenderer::forgetClump(Clump& clump) {
    const auto it = clumps_.find(&clump);
    if (it == clumps_.end()) return;
    if (makeCurrent()) releaseBuffers(it->second);
    clumps_.erase(it);
}

void GlRenderer::releaseBuffers(ClumpBuffers& buffers) {
    if (buffers.vbo) glDeleteBuffers(1, &buffers.vbo);
    if (buffers.ebo) glDeleteBuffers(1, &buffers.ebo);
    if (buffers.vao) glDeleteVertexArrays(1, &buffers.vao);
    buffers.vbo = buffers.ebo = buffers.vao = 0;
}

const GlRenderer::ClumpBuffers& GlRenderer::buffersOf(const Clump& clump) {
    ClumpBuffers& buffers = clumps_[&clump];
    // The handle guards against a new clump at a freed clump's address.
    if (buffers.vao && buffers.handle == clump.handle && buffers.revision == clump.revision) return buffers;
    const ClumpMesh mesh = buildClumpMesh(clump);
    ++meshBuilds_;
    if (!buffers.vao) {
        glGenVertexArrays(1, &buffers.vao);
        glGenBuffers(1, &buffers.vbo);
        glGenBuffers(1, &buffers.ebo);
        glBindVertexArray(buffers.vao);
        glBindBuffer(GL_ARRAY_BUFFER, buffers.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers.ebo);  // kept by the vertex array
        describeMeshVertex();
    }
    glBindVertexArray(buffers.vao);
    glBindBuffer(GL_ARRAY_BUFFER, buffers.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    buffers.handle = clump.handle;
    buffers.revision = clump.revision;
    buffers.runs = mesh.runs;
    return buffers;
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

void GlRenderer::drawDynamic(const std::vector<MeshVertex>& vertices, GLenum primitive, int first, int count) {
    glBindVertexArray(dynamicVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynamicVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)), vertices.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(primitive, first, count);
    glBindVertexArray(0);
}

void GlRenderer::drawBackdrop(const Camera& camera) {
    const Texture* backdrop = camera.backdrop;
    if (!backdrop || !textureOf(backdrop) || !program_->bind()) return;
    const float w = static_cast<float>(viewportWidth(camera)), h = static_cast<float>(viewportHeight(camera));
    // The rectangle is in the camera's picture; an empty one covers it all.
    const float rw = camera.backdropRectWidth > 0 ? static_cast<float>(camera.backdropRectWidth) : w;
    const float rh = camera.backdropRectHeight > 0 ? static_cast<float>(camera.backdropRectHeight) : h;
    const float left = static_cast<float>(camera.backdropRectX - camera.viewportX);
    const float top = static_cast<float>(camera.backdropRectY - camera.viewportY);
    const float x0 = 2 * left / w - 1, x1 = 2 * (left + rw) / w - 1;
    const float y0 = 2 * top / h - 1, y1 = 2 * (top + rh) / h - 1;  // upside down, as the scene
    // The offset scrolls the bitmap, one of its pixels per picture pixel.
    const float u0 = static_cast<float>(camera.backdropX) / static_cast<float>(backdrop->width);
    const float v0 = static_cast<float>(camera.backdropY) / static_cast<float>(backdrop->height);
    const float u1 = u0 + rw / static_cast<float>(backdrop->width);
    const float v1 = v0 + rh / static_cast<float>(backdrop->height);
    const std::vector<MeshVertex> quad = {flatVertex(x0, y0, 0, u0, v0), flatVertex(x0, y1, 0, u0, v1),
                                          flatVertex(x1, y1, 0, u1, v1), flatVertex(x1, y0, 0, u1, v0)};
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    program_->setUniformValue("uMode", kShadeScreen);
    bindTexture(backdrop->handle, true);
    drawDynamic(quad, GL_TRIANGLE_FAN, 0, 4);
}

void GlRenderer::setLights(const Camera& camera, const Scene& scene) {
    int count = 0;
    QVector3D directions[kMaxLights];
    GLfloat brightness[kMaxLights];
    for (const Light* light : scene.lights) {
        if (light->kind != rwDIRECTIONAL || count == kMaxLights || length(light->direction) == 0) continue;
        directions[count] = QVector3D(light->direction.x, light->direction.y, light->direction.z);
        brightness[count++] = light->brightness;
    }
    program_->setUniformValue("uLightCount", count);
    if (count) {
        program_->setUniformValueArray("uLightDirection", directions, count);
        program_->setUniformValueArray("uLightBrightness", brightness, count, 1);
    }
    const Vec3 eye = camera.frame.row(3);
    program_->setUniformValue("uEye", QVector3D(eye.x, eye.y, eye.z));
}

void GlRenderer::collect(const Clump& clump, const Camera& camera, std::vector<DrawItem>& items,
                         std::vector<MeshVertex>& sprites, std::vector<const Texture*>& spriteTextures) {
    if (clump.state == rwOFF) return;  // hidden with everything below it
    const Mat4 ltm = clump.localToWorld();
    if (clump.sprite) {
        // A square of its size facing the camera, at the clump's origin.
        const CameraBasis b = cameraBasis(camera);
        const Vec3 c = transformPoint({}, ltm);
        const Vec3 r = b.right * (clump.spriteSize / 2), u = b.up * (clump.spriteSize / 2);
        const Vec3 corners[4] = {c - r + u, c - r - u, c + r - u, c + r + u};
        const float uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        for (int i : {0, 1, 2, 0, 2, 3})
            sprites.push_back(flatVertex(corners[i].x, corners[i].y, corners[i].z, uv[i][0], uv[i][1]));
        spriteTextures.push_back(clump.sprite);
    } else if (!clump.polygons.empty()) {
        const Vec3 origin = transformPoint({}, ltm);
        DrawItem item{&buffersOf(clump), ltm, {}, dot(origin - camera.frame.row(3), camera.frame.row(2))};
        normalMatrixOf(ltm, item.normalMatrix);
        items.push_back(item);
    }
    for (const Clump* child : clump.children) collect(*child, camera, items, sprites, spriteTextures);
}

void GlRenderer::drawRuns(const std::vector<DrawItem>& items, bool blended) {
    // The items come nearest first: opaque faces hide what lies behind
    // before it is shaded; see-through ones go on farthest first.
    for (std::size_t i = 0; i < items.size(); ++i) {
        const DrawItem& item = items[blended ? items.size() - 1 - i : i];
        bool bound = false;
        for (const MeshRun& run : item.buffers->runs) {
            if (run.blended != blended || run.count == 0) continue;
            if (!bound) {
                glUniformMatrix4fv(program_->uniformLocation("uModel"), 1, GL_FALSE, &item.model.m[0][0]);
                glUniformMatrix3fv(program_->uniformLocation("uNormalMatrix"), 1, GL_FALSE, item.normalMatrix);
                glBindVertexArray(item.buffers->vao);
                bound = true;
            }
            bindTexture(run.texture, run.repeat);
            glDrawElements(run.lines ? GL_LINES : GL_TRIANGLES, run.count, GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<std::size_t>(run.first) * sizeof(std::uint32_t)));
        }
    }
    glBindVertexArray(0);
}

void GlRenderer::drawSprites(const std::vector<MeshVertex>& sprites, const std::vector<const Texture*>& textures) {
    if (sprites.empty()) return;
    program_->setUniformValue("uMode", kShadeUnlit);
    const Mat4 identity;
    glUniformMatrix4fv(program_->uniformLocation("uModel"), 1, GL_FALSE, &identity.m[0][0]);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(dynamicVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynamicVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sprites.size() * sizeof(MeshVertex)), sprites.data(),
                 GL_STREAM_DRAW);
    for (std::size_t i = 0; i < textures.size(); ++i) {
        bindTexture(textures[i]->handle, false);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(i * 6), 6);
    }
    glBindVertexArray(0);
    glEnable(GL_CULL_FACE);
}

void GlRenderer::renderScene(Camera& camera, Scene& scene) {
    if (current_ != &camera || !program_->bind()) return;
    std::vector<DrawItem> items;
    std::vector<MeshVertex> sprites;
    std::vector<const Texture*> spriteTextures;
    for (const Clump* clump : scene.clumps) collect(*clump, camera, items, sprites, spriteTextures);
    std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) { return a.depth < b.depth; });

    const Mat4 viewProjection = glViewProjection(camera);
    glUniformMatrix4fv(program_->uniformLocation("uViewProjection"), 1, GL_FALSE, &viewProjection.m[0][0]);
    setLights(camera, scene);
    program_->setUniformValue("uMode", kShadeLit);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // counter-clockwise as seen, in the upside-down picture
    glDisable(GL_BLEND);
    drawRuns(items, false);

    // See-through faces and sprites last, over what they let through; the
    // picture stays opaque.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glDepthMask(GL_FALSE);
    drawRuns(items, true);
    drawSprites(sprites, spriteTextures);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace rwl
