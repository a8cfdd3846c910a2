// The OpenGL renderer is registered from its own layer, so that the core
// builds and tests without a window system.
#pragma once

#include <memory>

#include "sim3d/render/core/library.h"

namespace rwl {

// Returns a renderer, or null when OpenGL cannot be had (RwOpen then fails
// for "MSWindows" and the caller falls back to another device).
using RendererFactory = std::unique_ptr<Renderer> (*)();
void setOpenGlRendererFactory(RendererFactory factory);

}  // namespace rwl
