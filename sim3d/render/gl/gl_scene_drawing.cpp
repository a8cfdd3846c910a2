// Drawing a scene through the camera being updated: clumps (opaque, then
// see-through), sprites and the backdrop.
#include <QOpenGLShaderProgram>
#include <algorithm>
#include <cstddef>

#include "sim3d/render/gl/gl_camera_matrix.h"
#include "sim3d/render/gl/gl_renderer.h"
#include "sim3d/render/gl/gl_shaders.h"
#include "sim3d/render/rwl.h"
#include "sim3d/render/view/camera_frame.h"

namespace rwl {

namespace {
// The upper 3 x 3 of the inverse, laid out as GLSL's column-major mat3, turns
// normals of the clump's frame into the world's.
void normalMatrixOf(const Mat4& model, float out[9]) {
    // Normals need the inverse because of uneven scaling: a clump stretched by 2 along x has its
    // normals' x halved, which keeps them upright on the surface. The shader normalises the
    // length. A matrix without an inverse, such as one scaled to zero, falls back to a default
    // Mat4.
    Mat4 inverse;
    if (!invert(model, inverse)) inverse = Mat4{};
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row) out[column * 3 + row] = inverse.m[row][column];
}

// White at full opacity, so that the texture's own colour and alpha come through. The normal and
// surface values just fill the layout: the fragment shader returns before lighting in the unlit
// and screen modes.
MeshVertex flatVertex(float x, float y, float z, float u, float v) {
    return {{x, y, z}, {0, 0, 1}, {1, 1, 1, 1}, {u, v}, {1, 0, 0, 0}};
}
}  // namespace

// Replaces the whole dynamic buffer, then draws the given range of it. The program, its uniforms
// and the texture must already be set.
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
    // A texture without usable pixels is turned away here; drawn regardless, the quad would come
    // out plain white over the background colour.
    if (!backdrop || !textureOf(backdrop) || !program_->bind()) return;
    const float w = static_cast<float>(viewportWidth(camera)), h = static_cast<float>(viewportHeight(camera));
    // The rectangle is in the camera's picture; an empty one covers it all.
    const float rw = camera.backdropRectWidth > 0 ? static_cast<float>(camera.backdropRectWidth) : w;
    const float rh = camera.backdropRectHeight > 0 ? static_cast<float>(camera.backdropRectHeight) : h;
    const float left = static_cast<float>(camera.backdropRectX - camera.viewportX);
    const float top = static_cast<float>(camera.backdropRectY - camera.viewportY);
    // Maps viewport pixels to clip space's -1 .. 1. In a picture 64 high, a rectangle from row 0
    // with height 32 gives y0 = -1 and y1 = 0: GL's lower half, which is read back first and so
    // becomes the top.
    const float x0 = 2 * left / w - 1, x1 = 2 * (left + rw) / w - 1;
    const float y0 = 2 * top / h - 1, y1 = 2 * (top + rh) / h - 1;  // upside down, as the scene
    // The offset scrolls the bitmap, one of its pixels per picture pixel.
    const float u0 = static_cast<float>(camera.backdropX) / static_cast<float>(backdrop->width);
    const float v0 = static_cast<float>(camera.backdropY) / static_cast<float>(backdrop->height);
    // A rectangle 64 wide over a bitmap 4 wide spans 16 in u, so the bitmap repeats 16 times; an
    // offset of 2 starts it at u0 = 0.5.
    const float u1 = u0 + rw / static_cast<float>(backdrop->width);
    const float v1 = v0 + rh / static_cast<float>(backdrop->height);
    const std::vector<MeshVertex> quad = {flatVertex(x0, y0, 0, u0, v0), flatVertex(x0, y1, 0, u0, v1),
                                          flatVertex(x1, y1, 0, u1, v1), flatVertex(x1, y0, 0, u1, v0)};
    // With the depth test off nothing is written to the depth buffer either, so the scene drawn
    // later covers the backdrop whatever its distance. renderScene sets the states it needs again.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    program_->setUniformValue("uMode", kShadeScreen);
    bindTexture(backdrop->handle, true);
    drawDynamic(quad, GL_TRIANGLE_FAN, 0, 4);
}

// Packs the usable lights to the front of the arrays, in the scene's order; directional lights
// beyond kMaxLights are left out, as the shader's arrays hold no more. The program must be bound.
void GlRenderer::setLights(const Camera& camera, const Scene& scene) {
    int count = 0;
    QVector3D directions[kMaxLights];
    GLfloat brightness[kMaxLights];
    for (const Light* light : scene.lights) {
        // A zero direction is skipped because the shader normalises it, which would divide by
        // zero.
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

// Walks a clump and its children, sorting what they show into mesh items and sprites. Buffers are
// built here, before drawing starts, so their binding of vertex arrays cannot disturb a draw. Each
// sprite adds six vertices and one texture together; drawSprites depends on that pairing.
void GlRenderer::collect(const Clump& clump, const Camera& camera, std::vector<DrawItem>& items,
                         std::vector<MeshVertex>& sprites, std::vector<const Texture*>& spriteTextures) {
    if (clump.state == rwOFF) return;  // hidden with everything below it
    const Mat4 ltm = clump.localToWorld();
    if (clump.sprite) {
        // A rectangle of its scaled size facing the camera, at the clump's origin.
        const CameraBasis b = cameraBasis(camera);
        const Vec3 c = transformPoint({}, ltm);
        const SpriteHalfSize half = spriteHalfSize(clump, ltm);
        const Vec3 r = b.right * half.right, u = b.up * half.up;
        // Top left, bottom left, bottom right, top right, matching uv, whose v = 0 is the bitmap's
        // top. The loop below splits them into two triangles, since many sprites share one buffer
        // of plain triangles.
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
        // The matrices and the vertex array are set at the item's first matching run, so a clump
        // with no run for this pass costs no GL calls.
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
            // The offset into the index buffer is in bytes: a run starting at index 6 begins at
            // byte 24.
            glDrawElements(run.lines ? GL_LINES : GL_TRIANGLES, run.count, GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<std::size_t>(run.first) * sizeof(std::uint32_t)));
        }
    }
    glBindVertexArray(0);
}

// The vertices are in world space already, hence the identity model matrix. They are uploaded once
// and drawn six at a time, because the texture changes between sprites. Blending and the depth
// mask are as renderScene left them.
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

// Needs beginUpdate for the same camera, whose framebuffer is then bound. The program is bound
// before any uniform is set, as glUniform calls act on the program in use.
void GlRenderer::renderScene(Camera& camera, Scene& scene) {
    if (current_ != &camera || !program_->bind()) return;
    std::vector<DrawItem> items;
    std::vector<MeshVertex> sprites;
    std::vector<const Texture*> spriteTextures;
    for (const Clump* clump : scene.clumps) collect(*clump, camera, items, sprites, spriteTextures);
    // Sorted per clump by the depth of its origin, nearest first; drawRuns reads the list
    // backwards for the see-through pass.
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
    // The separate alpha factors keep the picture's alpha at the 1 that clear wrote. Colours mix
    // by opacity: red at 0.5 over blue gives half of each.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    // See-through faces are still tested against the opaque depths, but write none, so they cannot
    // hide one another or the sprites.
    glDepthMask(GL_FALSE);
    drawRuns(items, true);
    drawSprites(sprites, spriteTextures);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace rwl
