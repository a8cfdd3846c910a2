// The pictures of cameras and the two calls that hand them out.
#include "sim3d/render/gl/camera_picture.h"

#include <QPainter>

#include "sim3d/render/core/library.h"
#include "sim3d/render/rwl.h"

namespace rwl {

CameraPicture& cameraPicture(Camera& camera) {
    if (!camera.target) camera.target = std::make_shared<CameraPicture>();
    // The cast relies on target holding nothing but a CameraPicture. The shared_ptr<void>
    // remembers the real type and destroys it properly.
    return *static_cast<CameraPicture*>(camera.target.get());
}

const CameraPicture* findCameraPicture(const Camera& camera) {
    return static_cast<const CameraPicture*>(camera.target.get());
}

}  // namespace rwl

int RwShowCameraImage(RwCamera camera, QPainter* painter) {
    rwl::Library& lib = rwl::Library::get();
    const rwl::Camera* c = lib.camera(camera);
    if (!c) return 0;
    const rwl::CameraPicture* picture = rwl::findCameraPicture(*c);
    // A null painter must be ruled out before isActive is called. An unknown camera has already
    // set its own error in the lookup above.
    if (!painter || !painter->isActive() || !picture || picture->image.isNull()) {
        lib.fail(rwBADSTATE);
        return 0;
    }
    // Drawn at the image's own size; the viewport gives only the top left corner.
    painter->drawImage(QPoint(c->viewportX, c->viewportY), picture->image);
    return 1;
}

QImage RwGetCameraImage(RwCamera camera) {
    const rwl::Camera* c = rwl::Library::get().camera(camera);
    if (!c) return {};
    const rwl::CameraPicture* picture = rwl::findCameraPicture(*c);
    // The QImage copy shares its pixels until one side changes, so returning it by value is cheap.
    return picture ? picture->image : QImage();
}
