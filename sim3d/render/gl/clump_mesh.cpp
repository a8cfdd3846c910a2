/*
 * Turns a clump's polygons into vertex and index lists, cut into runs that share one drawing
 * state. buildClumpMesh drops what cannot be drawn, sorts the rest by run key and appends each
 * polygon as triangles or outline edges through CornerIndex, which merges equal corners. The later
 * steps index the vertices unchecked, so they depend on the filter in drawable.
 */
#include "sim3d/render/gl/clump_mesh.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "sim3d/render/rwl.h"
#include "sim3d/render/view/ray_hits.h"

namespace rwl {

namespace {
// Rejects a polygon with even one index out of range, as well as those with fewer than three
// corners or no opacity.
bool drawable(const Clump& clump, const Polygon& polygon) {
    if (polygon.vertices.size() < 3 || polygon.opacity <= 0) return false;
    const int count = static_cast<int>(clump.vertices.size());
    return std::all_of(polygon.vertices.begin(), polygon.vertices.end(),
                       [count](int i) { return i >= 0 && i < count; });
}

MeshRun runOf(const Polygon& p) {
    MeshRun run;
    run.lines = p.geometrySampling == rwWIREFRAME;
    run.blended = p.opacity < 1;
    run.texture = p.texture ? p.texture->handle : 0;
    run.repeat = p.textureMode == 2;
    return run;
}

// False sorts before true, so opaque comes before blended and, within each, solid before lines.
auto runKey(const MeshRun& r) { return std::make_tuple(r.blended, r.lines, r.texture, r.repeat); }

// Smooth-lit polygons share one normal per vertex: the mean of the faces
// around it.
std::vector<Vec3> vertexNormals(const Clump& clump) {
    std::vector<Vec3> normals(clump.vertices.size());
    for (const Polygon& p : clump.polygons) {
        if (!drawable(clump, p)) continue;
        // Scaled to length 1 before summing, so a large face weighs no more than a small one.
        // Where opposite faces cancel out, the sum stays zero.
        const Vec3 n = normalized(newellNormal(clump, p));
        for (int i : p.vertices) normals[static_cast<size_t>(i)] = normals[static_cast<size_t>(i)] + n;
    }
    for (Vec3& n : normals) n = normalized(n);
    return normals;
}

MeshVertex cornerOf(const Clump& clump, const Polygon& p, size_t corner, Vec3 normal) {
    const Vertex& v = clump.vertices[static_cast<size_t>(p.vertices[corner])];
    // The polygon's own uv has room for four corners; from the fifth on, the vertex's u and v are
    // used.
    const bool polygonUV = p.hasUV && corner < 4;
    const float brightening = p.mode == 1 ? p.surface.ambient : 0.0f;
    return {{v.position.x, v.position.y, v.position.z},
            {normal.x, normal.y, normal.z},
            {p.colour.r, p.colour.g, p.colour.b, std::min(p.opacity, 1.0f)},
            {polygonUV ? p.uv[corner][0] : v.u, polygonUV ? p.uv[corner][1] : v.v},
            {p.surface.ambient, p.surface.diffuse, p.surface.specular, brightening}};
}

// Hands out one index per distinct corner.
class CornerIndex {
public:
    explicit CornerIndex(ClumpMesh& mesh) : mesh_(mesh) {}
    void add(const MeshVertex& corner) {
        // Corners are compared byte by byte, so a position shared by two faces still gets two
        // entries if colour, normal or uv differ.
        const std::string_view key(reinterpret_cast<const char*>(&corner), sizeof corner);
        // The size is read before the push, so it is the index the new corner is about to get. A
        // corner seen before keeps its old one.
        const auto [it, added] = seen_.try_emplace(std::string(key), static_cast<std::uint32_t>(mesh_.vertices.size()));
        if (added) mesh_.vertices.push_back(corner);
        mesh_.indices.push_back(it->second);
    }

private:
    ClumpMesh& mesh_;
    std::unordered_map<std::string, std::uint32_t> seen_;
};

void appendPolygon(const Clump& clump, const Polygon& p, const std::vector<Vec3>& smooth, bool lines,
                   CornerIndex& out) {
    // Flat faces leave the normal to the drawing (from their own slope), so
    // that neighbours share corners; edges have no slope and carry theirs.
    const Vec3 flat = lines ? normalized(newellNormal(clump, p)) : Vec3{};
    auto corner = [&](size_t i) {
        const Vec3 n = p.lightSampling == rwSMOOTH ? smooth[static_cast<size_t>(p.vertices[i])] : flat;
        return cornerOf(clump, p, i, n);
    };
    const size_t n = p.vertices.size();
    if (lines) {
        for (size_t i = 0; i < n; ++i) {
            // Each edge is a pair of indices and the modulo closes the outline: a triangle gives
            // 0-1, 1-2, 2-0.
            out.add(corner(i));
            out.add(corner((i + 1) % n));
        }
        return;
    }
    // A fan: the model's polygons are convex.
    for (size_t i = 1; i + 1 < n; ++i) {
        // Five corners give the triangles 0-1-2, 0-2-3 and 0-3-4, so n corners always make n - 2
        // triangles.
        out.add(corner(0));
        out.add(corner(i));
        out.add(corner(i + 1));
    }
}
}  // namespace

ClumpMesh buildClumpMesh(const Clump& clump) {
    ClumpMesh mesh;
    std::vector<int> order;
    for (size_t i = 0; i < clump.polygons.size(); ++i)
        if (drawable(clump, clump.polygons[i])) order.push_back(static_cast<int>(i));
    // Opaque before blended, then by primitive and texture: few runs.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        // The sort is stable, so polygons with equal keys keep the model's order.
        return runKey(runOf(clump.polygons[static_cast<size_t>(a)])) <
               runKey(runOf(clump.polygons[static_cast<size_t>(b)]));
    });
    const std::vector<Vec3> smooth = vertexNormals(clump);
    CornerIndex corners(mesh);
    for (int index : order) {
        const Polygon& p = clump.polygons[static_cast<size_t>(index)];
        MeshRun run = runOf(p);
        // Sorting has put equal keys side by side, so comparing with the last run is enough.
        if (mesh.runs.empty() || runKey(mesh.runs.back()) != runKey(run)) {
            run.first = static_cast<int>(mesh.indices.size());
            mesh.runs.push_back(run);
        }
        appendPolygon(clump, p, smooth, run.lines, corners);
        // Recounted after every polygon: a solid quad followed by a triangle with the same key
        // takes the run from 6 to 9 indices.
        mesh.runs.back().count = static_cast<int>(mesh.indices.size()) - mesh.runs.back().first;
    }
    return mesh;
}

}  // namespace rwl
