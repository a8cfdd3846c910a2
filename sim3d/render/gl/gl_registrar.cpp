// Puts the OpenGL renderer behind the "MSWindows" device when the library
// is loaded, so that the core never needs a window system.
#include "sim3d/render/core/engine.h"
#include "sim3d/render/gl/gl_renderer.h"

namespace rwl {

namespace {
std::unique_ptr<Renderer> makeGlRenderer() {
    auto renderer = std::make_unique<GlRenderer>();
    if (!renderer->initialise()) return nullptr;
    return renderer;
}

const bool glRendererRegistered = (setOpenGlRendererFactory(&makeGlRenderer), true);
}  // namespace

}  // namespace rwl
