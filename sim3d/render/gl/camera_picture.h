// A camera's last picture, kept on the camera (Camera::target) so that it
// outlives the renderer that drew it and needs no GL context to show.
#pragma once

#include <QImage>

#include "sim3d/render/core/model.h"

namespace rwl {

struct CameraPicture {
    QImage image;
};

// The camera's picture, made when asked for.
CameraPicture& cameraPicture(Camera& camera);
// The camera's picture, or null before the first one.
const CameraPicture* findCameraPicture(const Camera& camera);

}  // namespace rwl
