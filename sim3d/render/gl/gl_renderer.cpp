// The renderer's context, camera updates and clump buffers.
#include "sim3d/render/gl/gl_renderer.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>
#include <cstddef>

#include "platform/log/logger.h"
#include "sim3d/render/gl/camera_picture.h"
#include "sim3d/render/gl/gl_shaders.h"
#include "sim3d/render/rwl.h"
#include "sim3d/render/view/camera_frame.h"

namespace rwl {

GlRenderer::GlRenderer() = default;

// GL objects can be deleted only while their context is current, so the maps and the program are
// emptied here. Left to member destruction they would go after doneCurrent().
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

// Has to succeed before the other methods are used: they rely on the context, the program and the
// dynamic vertex array made here. The GL entry points are resolved only once the context is
// current, and no gl call may come before that.
bool GlRenderer::initialise() {
    // Offscreen surfaces and contexts need the application's GUI side.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    context_ = std::make_unique<QOpenGLContext>();
    context_->setFormat(format);
    // create() may hand back a lower version than the one asked for, so the format really obtained
    // is compared with 3.3.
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
    // The vertex array remembers the attribute layout and that it reads from dynamicVbo_. Later
    // draws just refill the buffer; it has no storage yet.
    glGenVertexArrays(1, &dynamicVao_);
    glGenBuffers(1, &dynamicVbo_);
    glBindVertexArray(dynamicVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynamicVbo_);
    describeMeshVertex();
    glBindVertexArray(0);
    return true;
}

bool GlRenderer::makeCurrent() { return context_->makeCurrent(surface_.get()); }

// The numbers match the layout(location) values in kSceneVertexShader, and the strides and offsets
// follow MeshVertex; a change in one needs the others. The pointers are recorded in the bound
// vertex array for the buffer bound to GL_ARRAY_BUFFER, so callers bind both first.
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

// Sets current_ only on success; clear, renderScene and endUpdate do nothing for a camera that is
// not current_.
bool GlRenderer::beginUpdate(Camera& camera) {
    if (!makeCurrent()) return false;
    const QSize size(viewportWidth(camera), viewportHeight(camera));
    auto& target = targets_[camera.handle];
    // The lookup inserts an empty entry for a new camera, hence the null test, and the erase when
    // no valid framebuffer can be made. A changed viewport size, say 64 x 64 to 32 x 16, replaces
    // the framebuffer.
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

void GlRenderer::clear(Camera& camera) {
    if (current_ != &camera) return;
    // glClear obeys the depth mask: with depth writes off the old depths would stay and hide the
    // new scene.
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
        if (image.size() != size || image.format() != QImage::Format_RGB32) image = QImage(size, QImage::Format_RGB32);
        // Rows of four-byte pixels are multiples of 4 long, so this alignment adds no padding and
        // GL's rows fall exactly on the scanlines of a 32-bit QImage.
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, size.width(), size.height(), GL_BGRA, GL_UNSIGNED_BYTE, image.bits());
        it->second->release();
    }
    current_ = nullptr;
}

// current_ is a plain pointer, so it is dropped before the camera can go away. Erasing the entry
// deletes GL objects and therefore waits for a current context.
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

// Needs the context current. Zeroing the names makes a second call harmless and lets buffersOf see
// that there is nothing to reuse.
void GlRenderer::releaseBuffers(ClumpBuffers& buffers) {
    if (buffers.vbo) glDeleteBuffers(1, &buffers.vbo);
    if (buffers.ebo) glDeleteBuffers(1, &buffers.ebo);
    if (buffers.vao) glDeleteVertexArrays(1, &buffers.vao);
    buffers.vbo = buffers.ebo = buffers.vao = 0;
}

// Gives the clump's buffers, rebuilding them when handle or revision differ from those they were
// built for. The reference stays valid while further clumps are added, since unordered_map does
// not move its elements; DrawItem keeps such pointers for the length of a frame.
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
    // Binding the vertex array brings its index buffer along, but GL_ARRAY_BUFFER is not part of
    // that state and is bound separately. Without it the vertices would go into whichever buffer
    // was bound last.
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

}  // namespace rwl
