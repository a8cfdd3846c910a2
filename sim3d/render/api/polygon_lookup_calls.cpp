// Finding a clump's own polygons and reading their shape.
#include <algorithm>
#include <vector>

#include "sim3d/render/api/call_guard.h"

using rwl::Clump;
using rwl::Library;
using rwl::api::failWith;
using rwl::api::guarded;

namespace {
// Newell's normal: for counter-clockwise corners it points at the viewer,
// and it stays sound for polygons that are not quite flat.
rwl::Vec3 newellNormal(const Clump& clump, const rwl::Polygon& polygon) {
    // Each edge adds its part to the sum, and the summed vector is the normal. For the square
    // (0,0,0), (1,0,0), (1,1,0), (0,1,0) only the third edge counts: z gets (1 - 0) * (1 + 1) = 2,
    // so n is (0,0,2).
    rwl::Vec3 n;
    const size_t count = polygon.vertices.size();
    for (size_t i = 0; i < count; ++i) {
        // Stored corner numbers start at 0 and index this clump's vertices directly, so the
        // polygon must belong to the clump passed in.
        const rwl::Vec3 a = clump.vertices[static_cast<size_t>(polygon.vertices[i])].position;
        // The modulo joins the last corner back to the first; without that closing edge the sum
        // would depend on where the outline starts.
        const rwl::Vec3 b = clump.vertices[static_cast<size_t>(polygon.vertices[(i + 1) % count])].position;
        n = n + rwl::Vec3{(a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y)};
    }
    // Not unit length: for a flat polygon it is twice the area long, and a zero length tells the
    // caller there is no facing.
    return n;
}
}  // namespace

RwPolygon RwFindTaggedPolygon(RwClump clump, std::int32_t tag) {
    return guarded<RwPolygon>(0, [&]() -> RwPolygon {
        Library& lib = Library::get();
        Clump* c = lib.clump(clump);
        if (!c) return 0;
        // Scans in index order, so of several polygons with the same tag the lowest index wins.
        for (size_t i = 0; i < c->polygons.size(); ++i)
            if (c->polygons[i].tag == tag) return lib.polygonHandle(*c, static_cast<int>(i));
        return 0;
    });
}

RwPolygon RwGetClumpPolygon(RwClump clump, int n) {
    return guarded<RwPolygon>(0, [&]() -> RwPolygon {
        Library& lib = Library::get();
        Clump* c = lib.clump(clump);
        if (!c) return 0;
        // Polygons count from 0, though vertex numbers count from 1. The size is cast to int to
        // keep the comparison signed.
        if (n < 0 || n >= static_cast<int>(c->polygons.size())) return failWith(rwBADARG);
        return lib.polygonHandle(*c, n);
    });
}

int RwGetClumpNumPolygons(RwClump clump) {
    const Clump* c = Library::get().clump(clump);
    return c ? static_cast<int>(c->polygons.size()) : 0;
}

RwClump RwGetPolygonClump(RwPolygon polygon) {
    const rwl::PolygonRef ref = Library::get().polygon(polygon);
    return ref.clump ? ref.clump->handle : 0;
}

int RwGetPolygonNumVertices(RwPolygon polygon) {
    const rwl::Polygon* p = Library::get().polygon(polygon).get();
    return p ? static_cast<int>(p->vertices.size()) : 0;
}

int RwGetPolygonVertices(RwPolygon polygon, int* numbers, int max) {
    const rwl::Polygon* p = Library::get().polygon(polygon).get();
    if (!p) return 0;
    const int count = static_cast<int>(p->vertices.size());
    // A null array just asks for the count. Stored indices gain 1 on the way out: 0, 2, 1 is
    // handed over as 1, 3, 2.
    if (numbers)
        for (int i = 0; i < std::min(count, max); ++i) numbers[i] = p->vertices[static_cast<size_t>(i)] + 1;
    // The full count even when max is smaller, so a result above max tells the caller the list was
    // cut short.
    return count;
}

int RwGetPolygonNormal(RwPolygon polygon, RwV3d* out) {
    const rwl::PolygonRef ref = Library::get().polygon(polygon);
    if (!ref.clump) return 0;
    if (!out) return failWith(rwBADARG);
    const rwl::Vec3 n = newellNormal(*ref.clump, *ref.get());
    *out = {};
    // Written as a negated test so that a NaN length fails too. By now *out is zeroed, so this
    // failure leaves a zero vector.
    if (!(rwl::length(n) > 0)) return failWith(rwBADSTATE);  // no area, no facing
    *out = rwl::api::toRwV3d(rwl::normalized(n));
    return 1;
}

int RwForAllPolygonsInClump(RwClump clump, RwPolygonCallback fn, void* data) {
    return guarded(0, [&] {
        Library& lib = Library::get();
        Clump* c = lib.clump(clump);
        if (!c) return 0;
        if (!fn) return failWith(rwBADARG);
        // All handles are taken before the first callback, since c may dangle once a callback has
        // run.
        std::vector<RwPolygon> handles;
        handles.reserve(c->polygons.size());
        for (size_t i = 0; i < c->polygons.size(); ++i) handles.push_back(lib.polygonHandle(*c, static_cast<int>(i)));
        // The callback may destroy the clump: each polygon is checked before its turn.
        for (const RwPolygon handle : handles) {
            // Looking up a dead handle records an error; restoring the old one keeps the walk's
            // own check from showing up as the caller's failure.
            const int saved = lib.lastError;
            const bool alive = lib.polygon(handle).clump != nullptr;
            lib.lastError = saved;
            if (!alive) break;
            if (!fn(handle, data)) break;
        }
        // Also the answer when the callback stopped the walk or destroyed the clump.
        return 1;
    });
}
