// Matrix handles and the frame arithmetic callers do with them.
#include <algorithm>

#include "sim3d/render/api/call_guard.h"

using rwl::Library;
using rwl::Mat4;
using rwl::api::failWith;
using rwl::api::guarded;

namespace {
// Combines t into the matrix behind the handle.
int combineInto(RwMatrix matrix, const Mat4& t, int combine) {
    // Callers that check their own arguments have looked the handle up before, so that a bad
    // handle is reported ahead of a bad argument. The combine mode is checked only here.
    rwl::MatrixObject* m = Library::get().matrix(matrix);
    if (!m) return 0;
    if (!rwl::api::validCombine(combine)) return failWith(rwBADARG);
    m->value = rwl::combine(m->value, t, combine);
    return 1;
}

// The axis need not have length 1, but a zero axis names no direction to turn about.
bool validAxis(RwReal ax, RwReal ay, RwReal az) {
    return rwl::api::finite(ax, ay, az) && rwl::length({ax, ay, az}) > 0;
}

bool validElement(int row, int column) { return row >= 0 && row < 4 && column >= 0 && column < 4; }
}  // namespace

RwMatrix RwCreateMatrix() {
    // Two shortages end in 0 with rwNOMEMORY: guarded catches a failed allocation, and adoptNew
    // reports that the handles ran out.
    return guarded<RwMatrix>(0, [] { return rwl::api::adoptNew(std::make_unique<rwl::MatrixObject>()); });
}

int RwDestroyMatrix(RwMatrix matrix) {
    Library& lib = Library::get();
    if (!lib.matrix(matrix)) return 0;
    // The scratch matrix is everyone's: it stays.
    if (matrix == lib.scratch) return failWith(rwBADARG);
    lib.release(matrix);
    return 1;
}

// Made on first use, and made again if the stored handle no longer names a matrix. All callers
// share this one object, so its contents last only until the next one writes to it.
RwMatrix RwScratchMatrix() {
    return guarded<RwMatrix>(0, [] {
        Library& lib = Library::get();
        // Probing the stored handle may set the last error, which would look like a failure to the
        // caller, so the old value is put back.
        const int saved = lib.lastError;
        const bool alive = lib.scratch && lib.matrix(lib.scratch);
        lib.lastError = saved;
        // Comes after the last error is restored, so that an rwNOMEMORY from adoptNew is not wiped
        // out.
        if (!alive) lib.scratch = rwl::api::adoptNew(std::make_unique<rwl::MatrixObject>());
        return lib.scratch;
    });
}

int RwIdentityMatrix(RwMatrix matrix) { return combineInto(matrix, Mat4::identity(), rwREPLACE); }

// Copying a matrix onto itself is harmless. If either handle is bad, the target keeps its value.
int RwCopyMatrix(RwMatrix from, RwMatrix to) {
    Library& lib = Library::get();
    const rwl::MatrixObject* source = lib.matrix(from);
    rwl::MatrixObject* target = source ? lib.matrix(to) : nullptr;
    if (!target) return 0;
    target->value = source->value;
    return 1;
}

int RwRotateMatrix(RwMatrix matrix, RwReal ax, RwReal ay, RwReal az, RwReal degrees, int combine) {
    if (!Library::get().matrix(matrix)) return 0;
    if (!validAxis(ax, ay, az) || !rwl::api::finite(degrees)) return failWith(rwBADARG);
    return combineInto(matrix, Mat4::rotationDegrees({ax, ay, az}, degrees), combine);
}

int RwRotateMatrixCos(RwMatrix matrix, RwReal ax, RwReal ay, RwReal az, RwReal cosine, int sign, int combine) {
    if (!Library::get().matrix(matrix)) return 0;
    if (!validAxis(ax, ay, az) || !rwl::api::finite(cosine)) return failWith(rwBADARG);
    // A cosine a rounding step beyond 1 (from d.z / |d|) is still a cosine.
    const float c = std::clamp(cosine, -1.0f, 1.0f);
    // The sine follows from the cosine, and sign picks which way to turn: cosine 0.6 gives 0.8, or
    // -0.8 when sign is negative. A sign of 0 counts as positive. Without the clamp above, a
    // cosine just over 1 would put a negative number under the root and give NaN.
    const float s = (sign < 0 ? -1.0f : 1.0f) * std::sqrt(1.0f - c * c);
    return combineInto(matrix, Mat4::rotation({ax, ay, az}, c, s), combine);
}

// A factor of 0 is accepted, but it flattens the matrix, and RwInvertMatrix then refuses it as
// singular.
int RwScaleMatrix(RwMatrix matrix, RwReal sx, RwReal sy, RwReal sz, int combine) {
    if (!Library::get().matrix(matrix)) return 0;
    if (!rwl::api::finite(sx, sy, sz)) return failWith(rwBADARG);
    return combineInto(matrix, Mat4::scaling(sx, sy, sz), combine);
}

int RwTranslateMatrix(RwMatrix matrix, RwReal tx, RwReal ty, RwReal tz, int combine) {
    if (!Library::get().matrix(matrix)) return 0;
    if (!rwl::api::finite(tx, ty, tz)) return failWith(rwBADARG);
    return combineInto(matrix, Mat4::translation(tx, ty, tz), combine);
}

int RwInvertMatrix(RwMatrix from, RwMatrix to) {
    Library& lib = Library::get();
    const rwl::MatrixObject* source = lib.matrix(from);
    rwl::MatrixObject* target = source ? lib.matrix(to) : nullptr;
    if (!target) return 0;
    // The inverse is built in a local, so from and to may be the same matrix and a failure leaves
    // the target unchanged.
    Mat4 inverse;
    if (!rwl::invert(source->value, inverse)) return failWith(rwBADARG);  // singular: target kept
    target->value = inverse;
    return 1;
}

// Rows and columns run from 0 to 3. A failed call answers 0, which is also a common element value,
// so the result alone does not show an error.
RwReal RwGetMatrixElement(RwMatrix matrix, int row, int column) {
    const rwl::MatrixObject* m = Library::get().matrix(matrix);
    if (!m) return 0;
    if (!validElement(row, column)) return static_cast<RwReal>(failWith(rwBADARG));
    return m->value.m[row][column];
}

int RwSetMatrixElement(RwMatrix matrix, int row, int column, RwReal value) {
    rwl::MatrixObject* m = Library::get().matrix(matrix);
    if (!m) return 0;
    if (!validElement(row, column) || !rwl::api::finite(value)) return failWith(rwBADARG);
    m->value.m[row][column] = value;
    return 1;
}

// The point is copied and transformed before out is written, so both pointers may name the same
// vector.
int RwTransformPoint(const RwV3d* point, RwMatrix matrix, RwV3d* out) {
    const rwl::MatrixObject* m = Library::get().matrix(matrix);
    if (!m) return 0;
    if (!point || !out) return failWith(rwBADARG);
    *out = rwl::api::toRwV3d(rwl::transformPoint(rwl::api::toVec3(*point), m->value));
    return 1;
}

int RwTransformVector(const RwV3d* vector, RwMatrix matrix, RwV3d* out) {
    const rwl::MatrixObject* m = Library::get().matrix(matrix);
    if (!m) return 0;
    if (!vector || !out) return failWith(rwBADARG);
    *out = rwl::api::toRwV3d(rwl::transformVector(rwl::api::toVec3(*vector), m->value));
    return 1;
}

// Gives a minus b: (5, 2, 0) minus (1, 2, 3) is (4, 0, -3). The whole result is built before it is
// stored, so out may be a or b.
int RwSubtractVector(const RwV3d* a, const RwV3d* b, RwV3d* out) {
    if (!a || !b || !out) return failWith(rwBADARG);
    *out = {a->x - b->x, a->y - b->y, a->z - b->z};
    return 1;
}
