// A polygon's tag and the attributes it is drawn with. Each change of what
// is drawn marks the clump, so the renderer rebuilds its buffers.
#include <algorithm>

#include "sim3d/render/api/call_guard.h"

using rwl::Library;
using rwl::api::failWith;

namespace {
// Clamping lets NaN through unchanged, so callers must test for finite values first.
float unit(float value) { return std::clamp(value, 0.0f, 1.0f); }

// Runs change on the polygon and marks its clump changed.
template <class Change>
int changePolygon(RwPolygon polygon, Change change) {
    // The reference carries both the polygon and the clump that owns it, and the clump is needed
    // for the mark below. A null clump means that the handle led to no polygon.
    const rwl::PolygonRef ref = Library::get().polygon(polygon);
    if (!ref.clump) return 0;
    // A change answers false to refuse its arguments. It must decide that before it writes
    // anything, because a refused change does not mark the clump.
    if (!change(*ref.get())) return failWith(rwBADARG);
    ref.clump->touch();
    return 1;
}
}  // namespace

int RwSetPolygonTag(RwPolygon polygon, std::int32_t tag) {
    rwl::Polygon* p = Library::get().polygon(polygon).get();
    if (!p) return 0;
    // Set directly and not through changePolygon, which would mark the clump and cause a needless
    // rebuild.
    p->tag = tag;  // tags are not drawn
    return 1;
}

std::int32_t RwGetPolygonTag(RwPolygon polygon) {
    const rwl::Polygon* p = Library::get().polygon(polygon).get();
    return p ? p->tag : 0;
}

int RwSetPolygonColor(RwPolygon polygon, RwReal r, RwReal g, RwReal b) {
    return changePolygon(polygon, [&](rwl::Polygon& p) {
        if (!rwl::api::finite(r, g, b)) return false;
        // Values out of range are pulled in, not refused: (1.5, -0.2, 0.5) is stored as (1, 0,
        // 0.5).
        p.colour = {unit(r), unit(g), unit(b)};
        return true;
    });
}

int RwGetPolygonColor(RwPolygon polygon, RwReal* r, RwReal* g, RwReal* b) {
    const rwl::Polygon* p = Library::get().polygon(polygon).get();
    if (!p) return 0;
    // All three pointers are required, and nothing is written if one of them is null.
    if (!r || !g || !b) return failWith(rwBADARG);
    *r = p->colour.r;
    *g = p->colour.g;
    *b = p->colour.b;
    return 1;
}

int RwSetPolygonOpacity(RwPolygon polygon, RwReal opacity) {
    return changePolygon(polygon, [&](rwl::Polygon& p) {
        if (!rwl::api::finite(opacity)) return false;
        // Opacity is clamped in the same way as colour, so 1.2 is stored as 1.
        p.opacity = unit(opacity);
        return true;
    });
}

RwReal RwGetPolygonOpacity(RwPolygon polygon) {
    const rwl::Polygon* p = Library::get().polygon(polygon).get();
    return p ? p->opacity : 0;
}

int RwSetPolygonMode(RwPolygon polygon, int mode) {
    return changePolygon(polygon, [&](rwl::Polygon& p) {
        // Unlike colour or opacity, a mode is never pulled into range: anything but 0 or 1 fails
        // with rwBADARG and the old mode stays.
        if (mode != 0 && mode != 1) return false;
        p.mode = mode;
        return true;
    });
}

int RwGetPolygonMode(RwPolygon polygon) {
    const rwl::Polygon* p = Library::get().polygon(polygon).get();
    return p ? p->mode : 0;
}

int RwSetPolygonSurface(RwPolygon polygon, RwReal ambient, RwReal diffuse, RwReal specular) {
    return changePolygon(polygon, [&](rwl::Polygon& p) {
        // One value that is not finite refuses all three, so the surface is never half updated.
        if (!rwl::api::finite(ambient, diffuse, specular)) return false;
        p.surface = {unit(ambient), unit(diffuse), unit(specular)};
        return true;
    });
}

int RwGetPolygonSurface(RwPolygon polygon, RwReal* ambient, RwReal* diffuse, RwReal* specular) {
    const rwl::Polygon* p = Library::get().polygon(polygon).get();
    if (!p) return 0;
    if (!ambient || !diffuse || !specular) return failWith(rwBADARG);
    *ambient = p->surface.ambient;
    *diffuse = p->surface.diffuse;
    *specular = p->surface.specular;
    return 1;
}

// Sets the ambient part alone and leaves diffuse and specular as they were;
// RwGetPolygonSurfaceValue reads the same part back.
int RwSetPolygonSurfaceValue(RwPolygon polygon, RwReal value) {
    return changePolygon(polygon, [&](rwl::Polygon& p) {
        if (!rwl::api::finite(value)) return false;
        p.surface.ambient = unit(value);
        return true;
    });
}

RwReal RwGetPolygonSurfaceValue(RwPolygon polygon) {
    const rwl::Polygon* p = Library::get().polygon(polygon).get();
    return p ? p->surface.ambient : 0;
}

int RwSetPolygonTexture(RwPolygon polygon, RwTexture texture) {
    Library& lib = Library::get();
    rwl::Texture* t = nullptr;
    // Handle 0 is a valid request and takes the texture off the polygon. Any other handle must
    // name a texture, or the call ends here and the polygon keeps the one it has.
    if (texture && !(t = lib.texture(texture))) return 0;
    return changePolygon(polygon, [&](rwl::Polygon& p) {
        p.texture = t;
        return true;
    });
}

RwTexture RwGetPolygonTexture(RwPolygon polygon) {
    const rwl::Polygon* p = Library::get().polygon(polygon).get();
    // Answers 0 both for a polygon without a texture and for a bad polygon handle.
    return p && p->texture ? p->texture->handle : 0;
}

int RwSetPolygonTextureMode(RwPolygon polygon, int mode) {
    return changePolygon(polygon, [&](rwl::Polygon& p) {
        // Only negative modes are refused; there is no upper limit here.
        if (mode < 0) return false;
        p.textureMode = mode;
        return true;
    });
}

int RwSetPolygonUV(RwPolygon polygon, int corner, RwReal u, RwReal v) {
    // Looked up here as well because the lambda is given the polygon alone but needs the clump's
    // vertices. With a bad handle changePolygon returns before running the lambda, so the null
    // clump is never followed.
    const rwl::PolygonRef ref = Library::get().polygon(polygon);
    return changePolygon(polygon, [&](rwl::Polygon& p) {
        if (corner < 0 || corner > 3 || corner >= static_cast<int>(p.vertices.size()) || !rwl::api::finite(u, v))
            return false;
        // The first corner set keeps the others at the vertices' own values.
        if (!p.hasUV)
            for (size_t i = 0; i < 4 && i < p.vertices.size(); ++i) {
                // A polygon's vertex entries index the clump's vector from 0, so nothing is
                // subtracted as it is for the numbers that callers pass to RwGetClumpVertex.
                const rwl::Vertex& vertex = ref.clump->vertices[static_cast<size_t>(p.vertices[i])];
                p.uv[i][0] = vertex.u;
                p.uv[i][1] = vertex.v;
            }
        // From here on the polygon's own values count, not the vertices'. Setting corner 1 of a
        // triangle for the first time copies all three corners and then overwrites corner 1; a
        // later call skips the copy, so corners set earlier survive.
        p.hasUV = true;
        // Texture coordinates are not clamped, so values below 0 or above 1 are stored as given.
        p.uv[corner][0] = u;
        p.uv[corner][1] = v;
        return true;
    });
}

int RwGetPolygonUV(RwPolygon polygon, int corner, RwReal* u, RwReal* v) {
    const rwl::PolygonRef ref = Library::get().polygon(polygon);
    if (!ref.clump) return 0;
    const rwl::Polygon& p = *ref.get();
    // Only the first four corners can have coordinates: a triangle accepts 0 to 2, and a polygon
    // with six vertices still only 0 to 3.
    if (!u || !v || corner < 0 || corner > 3 || corner >= static_cast<int>(p.vertices.size()))
        return failWith(rwBADARG);
    if (p.hasUV) {
        *u = p.uv[corner][0];
        *v = p.uv[corner][1];
    } else {
        // Until a corner has been set, the answer comes from the shared vertex, the same value
        // that RwSetPolygonUV would copy.
        const rwl::Vertex& vertex = ref.clump->vertices[static_cast<size_t>(p.vertices[static_cast<size_t>(corner)])];
        *u = vertex.u;
        *v = vertex.v;
    }
    return 1;
}
