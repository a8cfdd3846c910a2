// The camera as OpenGL sees it: world to clip space for row vectors, so the
// matrix's memory is what glUniformMatrix4fv takes untransposed.
#pragma once

#include "sim3d/render/core/model.h"

namespace rwl {

// The view window is the half size at unit depth; x and y of the picture
// come out as picking's (right and up of the camera). The picture is drawn
// upside down in GL's terms, top row first in memory, so that it reads back
// into an image without a flip; faces turn clockwise in GL's eyes then.
Mat4 glViewProjection(const Camera& camera);

}  // namespace rwl
