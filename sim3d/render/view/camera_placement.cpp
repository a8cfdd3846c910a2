// Cameras: where they stand and where they look.
#include "sim3d/render/core/library.h"
#include "sim3d/render/rwl.h"
#include "sim3d/render/view/camera_frame.h"

using rwl::Library;

namespace {
// Serves the four getters below, which differ just in the frame row they ask for: 0 right, 1 up, 2
// look-at, 3 position.
int readRow(RwCamera camera, int row, RwV3d* out) {
    Library& lib = Library::get();
    const rwl::Camera* c = lib.camera(camera);
    if (!c) return 0;
    if (!out) {
        lib.fail(rwBADARG);
        return 0;
    }
    const rwl::Vec3 v = c->frame.row(row);
    *out = {v.x, v.y, v.z};
    return 1;
}
}  // namespace

// The orientation stays as it is, so a camera pointed at something before the move has to be
// pointed again after it.
int RwSetCameraPosition(RwCamera camera, RwReal x, RwReal y, RwReal z) {
    rwl::Camera* c = Library::get().camera(camera);
    if (!c) return 0;
    c->frame.setRow(3, {x, y, z});
    return 1;
}

// The target is used once and not remembered, and the current position counts, so set the position
// first. A target within 1e-6 of it fails and leaves the frame unchanged.
int RwPointCamera(RwCamera camera, RwReal x, RwReal y, RwReal z) {
    Library& lib = Library::get();
    rwl::Camera* c = lib.camera(camera);
    if (!c) return 0;
    if (!rwl::pointCameraAt(*c, {x, y, z})) {
        lib.fail(rwBADARG);
        return 0;
    }
    return 1;
}

int RwGetCameraMatrix(RwCamera camera, RwMatrix out) {
    Library& lib = Library::get();
    const rwl::Camera* c = lib.camera(camera);
    if (!c) return 0;
    rwl::MatrixObject* m = lib.matrix(out);
    if (!m) return 0;
    m->value = c->frame;
    return 1;
}

int RwTransformCamera(RwCamera camera, RwMatrix matrix, int combine) {
    Library& lib = Library::get();
    rwl::Camera* c = lib.camera(camera);
    if (!c) return 0;
    const rwl::MatrixObject* m = lib.matrix(matrix);
    if (!m) return 0;
    // The range check relies on rwREPLACE being the lowest and rwPOSTCONCAT the highest combine
    // mode.
    if (combine < rwREPLACE || combine > rwPOSTCONCAT) {
        lib.fail(rwBADARG);
        return 0;
    }
    c->frame = rwl::combine(c->frame, m->value, combine);
    // A scale or shear would leave rows that are not unit and square, and picking would then
    // measure wrong depths. The position keeps what the transform made of it.
    rwl::squareCameraFrame(*c);
    return 1;
}

int RwGetCameraPosition(RwCamera camera, RwV3d* out) { return readRow(camera, 3, out); }
int RwGetCameraLookAt(RwCamera camera, RwV3d* out) { return readRow(camera, 2, out); }
int RwGetCameraLookRight(RwCamera camera, RwV3d* out) { return readRow(camera, 0, out); }
int RwGetCameraLookUp(RwCamera camera, RwV3d* out) { return readRow(camera, 1, out); }

// Steps are world units along the camera's own axes: looking along +z with +y up, a step of 2 to
// the right lowers world x by 2.
int RwVCMoveCamera(RwCamera camera, RwReal right, RwReal up, RwReal ahead) {
    rwl::Camera* c = Library::get().camera(camera);
    if (!c) return 0;
    const rwl::CameraBasis b = rwl::cameraBasis(*c);
    c->frame.setRow(3, b.position + b.right * right + b.up * up + b.at * ahead);
    return 1;
}
