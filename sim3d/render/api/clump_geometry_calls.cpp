// A clump's own vertices, its bounding box, and where it stands in the world.
#include <algorithm>

#include "sim3d/render/api/call_guard.h"

using rwl::Clump;
using rwl::Library;
using rwl::api::failWith;
using rwl::api::guarded;

namespace {
// Vertex n from 1, or null with rwBADARG.
rwl::Vertex* vertexAt(Clump& clump, int n) {
    // The size is cast to int so the comparison stays signed. With 3 vertices, n from 1 to 3
    // passes, while 0, -1 and 4 fail.
    if (n < 1 || n > static_cast<int>(clump.vertices.size())) {
        Library::get().fail(rwBADARG);
        return nullptr;
    }
    // The pointer leads into the vector's own storage, so it must not be kept across
    // RwAddVertexToClump, which may move that storage.
    return &clump.vertices[static_cast<size_t>(n - 1)];
}
}  // namespace

// The origin is row 3 of the local-to-world matrix, so it is in world coordinates, not relative to
// the parent.
int RwGetClumpOrigin(RwClump clump, RwV3d* out) {
    const Clump* c = Library::get().clump(clump);
    if (!c) return 0;
    if (!out) return failWith(rwBADARG);
    *out = rwl::api::toRwV3d(c->localToWorld().row(3));
    return 1;
}

// The point is taken in world coordinates. A failed call answers 0, which is also the distance of
// a point lying on the origin.
RwReal RwClumpDistance(RwClump clump, const RwV3d* point) {
    const Clump* c = Library::get().clump(clump);
    if (!c) return 0;
    if (!point) return static_cast<RwReal>(failWith(rwBADARG));
    return rwl::length(c->localToWorld().row(3) - rwl::api::toVec3(*point));
}

// The box is in the clump's own coordinates, since no matrix is applied to the positions. With
// rwBADSTATE both corners come back as zero, but a bad handle or a null pointer leaves them
// untouched.
int RwGetClumpBBox(RwClump clump, RwV3d* min, RwV3d* max) {
    const Clump* c = Library::get().clump(clump);
    if (!c) return 0;
    if (!min || !max) return failWith(rwBADARG);
    *min = {};
    *max = {};
    // A clump without vertices of its own has no box (its parts may).
    if (c->vertices.empty()) return failWith(rwBADSTATE);
    // Starting from the first vertex and not from zero keeps the origin out of the box: x values 2
    // and 5 give 2 to 5, not 0 to 5.
    rwl::Vec3 lo = c->vertices.front().position, hi = lo;
    for (const rwl::Vertex& v : c->vertices) {
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
    }
    *min = rwl::api::toRwV3d(lo);
    *max = rwl::api::toRwV3d(hi);
    return 1;
}

int RwGetClumpNumVertices(RwClump clump) {
    const Clump* c = Library::get().clump(clump);
    return c ? static_cast<int>(c->vertices.size()) : 0;
}

int RwGetClumpVertex(RwClump clump, int n, RwV3d* out) {
    Clump* c = Library::get().clump(clump);
    if (!c) return 0;
    if (!out) return failWith(rwBADARG);
    const rwl::Vertex* v = vertexAt(*c, n);
    if (!v) return 0;
    *out = rwl::api::toRwV3d(v->position);
    return 1;
}

int RwSetClumpVertex(RwClump clump, int n, const RwV3d* position) {
    Clump* c = Library::get().clump(clump);
    if (!c) return 0;
    if (!position || !rwl::api::finite(position->x, position->y, position->z)) return failWith(rwBADARG);
    rwl::Vertex* v = vertexAt(*c, n);
    if (!v) return 0;
    v->position = rwl::api::toVec3(*position);
    // Marks the clump changed, as the polygon calls do, so that drawing does not go on with the
    // old position.
    c->touch();
    return 1;
}

// Answers the new vertex's number, which is the size after the append. The first vertex gets 1, so
// 0 stays free for failure, and the number can go straight to RwSetClumpVertex.
int RwAddVertexToClump(RwClump clump, RwReal x, RwReal y, RwReal z) {
    return guarded(0, [&] {
        Clump* c = Library::get().clump(clump);
        if (!c) return 0;
        if (!rwl::api::finite(x, y, z)) return failWith(rwBADARG);
        rwl::Vertex v;
        v.position = {x, y, z};
        c->vertices.push_back(v);
        c->touch();
        return static_cast<int>(c->vertices.size());
    });
}
