// The module's functions exported by name: a user movement for the current
// render window's timeline, and forwards to the scene library that let a
// host's plug-in move parts of the scene.
#include "sim3d/engine/engine_state.h"
#include "sim3d/machines/task_timeline.h"
#include "sim3d/render/rwl.h"

extern "C" {

// A plug-in's movement joins the current window's timeline with value 0.
int KO_AddUserMovementToList(RwClump object, RwClump part, const float* position, float amount, int kind, int timeKey) {
    // A plug-in passes no window, so the movement goes to whichever context was last made current.
    // Without a context or a position nothing is added and the answer is 0.
    ko3d::SimWindowContext* context = ko3d::CurrentContext();
    if (!context || !position) return 0;
    // The argument order changes here: position and amount come before the two clumps. The cast
    // keeps the key's bits, so a `timeKey` of -1 arrives as 4294967295.
    return ko3d::AddMovementToList(*context, position, amount, object, part, 0, kind,
                                   static_cast<std::uint32_t>(timeKey));
}

// From here on each export hands its arguments to the scene library unchanged and returns the
// library's own result; no argument is checked on this side. C linkage exports the plain names
// that plug-ins bind to, so renaming one or changing its parameters breaks them, and overloads are
// not possible.
int KoAddChildToClump(RwClump parent, RwClump child) { return RwAddChildToClump(parent, child); }
RwMatrix KoCreateMatrix() { return RwCreateMatrix(); }
int KoDestroyMatrix(RwMatrix matrix) { return RwDestroyMatrix(matrix); }
RwClump KoFindTaggedClump(RwClump clump, std::int32_t tag) { return RwFindTaggedClump(clump, tag); }
int KoGetClumpJointMatrix(RwClump clump, RwMatrix out) { return RwGetClumpJointMatrix(clump, out); }
int KoGetClumpLTM(RwClump clump, RwMatrix out) { return RwGetClumpLTM(clump, out); }
int KoGetClumpOrigin(RwClump clump, RwV3d* out) { return RwGetClumpOrigin(clump, out); }
RwClump KoGetClumpParent(RwClump clump) { return RwGetClumpParent(clump); }
RwReal KoGetMatrixElement(RwMatrix matrix, int row, int column) { return RwGetMatrixElement(matrix, row, column); }
int KoInvertMatrix(RwMatrix from, RwMatrix to) { return RwInvertMatrix(from, to); }
int KoRemoveChildFromClump(RwClump child) { return RwRemoveChildFromClump(child); }
// The axis and the angle, in degrees, pass through as given, and `combine` keeps the meaning that
// the scene library gives it.
int KoRotateMatrix(RwMatrix matrix, RwReal ax, RwReal ay, RwReal az, RwReal degrees, int combine) {
    return RwRotateMatrix(matrix, ax, ay, az, degrees, combine);
}
RwMatrix KoScratchMatrix() { return RwScratchMatrix(); }
int KoSetMatrixElement(RwMatrix matrix, int row, int column, RwReal value) {
    return RwSetMatrixElement(matrix, row, column, value);
}
int KoTransformClump(RwClump clump, RwMatrix matrix, int combine) { return RwTransformClump(clump, matrix, combine); }
int KoTransformClumpJoint(RwClump clump, RwMatrix matrix, int combine) {
    return RwTransformClumpJoint(clump, matrix, combine);
}
int KoTranslateMatrix(RwMatrix matrix, RwReal tx, RwReal ty, RwReal tz, int combine) {
    return RwTranslateMatrix(matrix, tx, ty, tz, combine);
}

}  // extern "C"
