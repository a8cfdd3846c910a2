// A clump's own, joint and local-to-world matrices, and transforming them.
#include "sim3d/render/api/call_guard.h"

using rwl::Clump;
using rwl::Library;
using rwl::api::failWith;

namespace {
// Copies what pick(clump) gives into the matrix object.
template <class Pick>
int readInto(RwClump clump, RwMatrix out, Pick pick) {
    Library& lib = Library::get();
    const Clump* c = lib.clump(clump);
    // The matrix is looked up only once the clump is known to exist, so a second lookup cannot
    // disturb the error left by the first.
    rwl::MatrixObject* m = c ? lib.matrix(out) : nullptr;
    if (!m) return 0;
    m->value = pick(*c);
    return 1;
}

// Combines the matrix into the clump's transform that pick(clump) names.
template <class Pick>
int transform(RwClump clump, RwMatrix matrix, int combine, Pick pick) {
    Library& lib = Library::get();
    Clump* c = lib.clump(clump);
    const rwl::MatrixObject* m = c ? lib.matrix(matrix) : nullptr;
    if (!m) return 0;
    if (!rwl::api::validCombine(combine)) return failWith(rwBADARG);
    // The target is a reference into the clump, which is why the callers' lambdas spell out a
    // reference as their return type: a plain lambda would hand back a copy of the matrix.
    rwl::Mat4& target = pick(*c);
    target = rwl::combine(target, m->value, combine);
    return 1;
}
}  // namespace

int RwGetClumpMatrix(RwClump clump, RwMatrix out) {
    return readInto(clump, out, [](const Clump& c) { return c.matrix; });
}

int RwGetClumpJointMatrix(RwClump clump, RwMatrix out) {
    return readInto(clump, out, [](const Clump& c) { return c.joint; });
}

// The matrix object receives a snapshot. If the clump or one above it moves later, the call must
// be repeated.
int RwGetClumpLTM(RwClump clump, RwMatrix out) {
    return readInto(clump, out, [](const Clump& c) { return c.localToWorld(); });
}

int RwTransformClump(RwClump clump, RwMatrix matrix, int combine) {
    return transform(clump, matrix, combine, [](Clump& c) -> rwl::Mat4& { return c.matrix; });
}

// Changes the joint matrix alone. The clump's own matrix, which RwTransformClump changes, stays as
// it was.
int RwTransformClumpJoint(RwClump clump, RwMatrix matrix, int combine) {
    return transform(clump, matrix, combine, [](Clump& c) -> rwl::Mat4& { return c.joint; });
}
