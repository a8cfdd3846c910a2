/*
 * Keeps one copy of each stock clump's geometry, so that cutting and height probes need not walk
 * the scene library each time. stock_mesh finds or rereads the copy, MoveStockVertex writes a new
 * position to copy and scene together and logs the vertex, and MarkMovedFaces uses up that log to
 * recolour the polygons around it. StockDownwardHit answers vertical probes from a grid that is
 * built on the first probe and dropped when a vertex moves sideways. Vertex numbers count from 1,
 * while polygon indexes and the arrays count from 0.
 */
#include "sim3d/machines/stock_mesh.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "sim3d/machines/machine_impacts.h"

namespace ko3d {
namespace {

// Map nodes stay where they are when others come or go, so a StockMesh& lasts until its own entry
// is erased or ForgetStockMeshes runs.
std::map<RwClump, StockMesh>& meshes() {
    static std::map<RwClump, StockMesh> all;
    return all;
}

bool same(const RwV3d& a, const RwV3d& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// A few probes tell whether the copy still matches the scene.
bool still_true(const StockMesh& mesh) {
    const int count = RwGetClumpNumVertices(mesh.clump);
    if (count != static_cast<int>(mesh.vertices.size()) || count == 0) return false;
    // First, middle and last vertex: a count of 8 probes 1, 5 and 8, and a count of 1 probes
    // vertex 1 three times, so n never passes count.
    for (int n : {1, count / 2 + 1, count}) {
        RwV3d v;
        RwGetClumpVertex(mesh.clump, n, &v);
        if (!same(v, mesh.vertices[static_cast<std::size_t>(n - 1)])) return false;
    }
    return true;
}

void read_mesh(StockMesh& mesh, RwClump clump) {
    // Starting from an empty mesh also drops the footprint grid and the log of moved vertices,
    // which belong to the old geometry.
    mesh = StockMesh{};
    mesh.clump = clump;
    const int count = RwGetClumpNumVertices(clump);
    mesh.vertices.resize(static_cast<std::size_t>(count));
    // The very low start lets a stock lying wholly below y = 0 get its true top; an empty clump
    // gets 0.
    mesh.top = count ? -1e30f : 0;
    for (int n = 1; n <= count; ++n) {
        RwGetClumpVertex(clump, n, &mesh.vertices[static_cast<std::size_t>(n - 1)]);
        mesh.top = std::max(mesh.top, mesh.vertices[static_cast<std::size_t>(n - 1)].y);
    }
    const int polygons = RwGetClumpNumPolygons(clump);
    mesh.polygons.reserve(static_cast<std::size_t>(polygons));
    mesh.polygonStart.push_back(0);
    std::vector<int> perVertex(static_cast<std::size_t>(count) + 1, 0);
    int numbers[64];
    for (int p = 0; p < polygons; ++p) {
        const RwPolygon polygon = RwGetClumpPolygon(clump, p);
        // The count is cut to the buffer's 64 entries, so the loop below stays inside numbers.
        const int k = std::min(RwGetPolygonVertices(polygon, numbers, 64), 64);
        mesh.polygons.push_back(polygon);
        for (int i = 0; i < k; ++i) {
            mesh.polygonNumbers.push_back(numbers[i]);
            if (numbers[i] >= 1 && numbers[i] <= count) ++perVertex[static_cast<std::size_t>(numbers[i])];
        }
        mesh.polygonStart.push_back(static_cast<int>(mesh.polygonNumbers.size()));
    }
    // Running sums turn the counts into ranges. Triangles 1 2 3 and 1 3 4 give counts 2, 1, 2, 1,
    // so vertexStart is 0, 2, 3, 5, 6 and vertexPolygons becomes 0 1, 0, 0 1, 1.
    mesh.vertexStart.assign(static_cast<std::size_t>(count) + 1, 0);
    for (int n = 1; n <= count; ++n)
        mesh.vertexStart[static_cast<std::size_t>(n)] =
            mesh.vertexStart[static_cast<std::size_t>(n - 1)] + perVertex[static_cast<std::size_t>(n)];
    mesh.vertexPolygons.resize(static_cast<std::size_t>(mesh.vertexStart.back()));
    // The next free slot for each vertex; it advances as polygons are entered, while vertexStart
    // keeps the range starts.
    std::vector<int> fill(mesh.vertexStart.begin(), mesh.vertexStart.end() - 1);
    for (int p = 0; p < polygons; ++p) {
        for (int i = mesh.polygonStart[static_cast<std::size_t>(p)];
             i < mesh.polygonStart[static_cast<std::size_t>(p) + 1]; ++i) {
            const int n = mesh.polygonNumbers[static_cast<std::size_t>(i)];
            // This must be the same range test as in the counting pass, or the slots would not
            // match the counts.
            if (n >= 1 && n <= count)
                mesh.vertexPolygons[static_cast<std::size_t>(fill[static_cast<std::size_t>(n - 1)]++)] = p;
        }
    }
}

// The polygon's normal by Newell's method and its centre, own frame.
void normal_and_centre(const StockMesh& mesh, int p, RwV3d& normal, RwV3d& centre) {
    const int from = mesh.polygonStart[static_cast<std::size_t>(p)],
              to = mesh.polygonStart[static_cast<std::size_t>(p) + 1];
    normal = centre = {};
    const int k = to - from;
    for (int i = from; i < to; ++i) {
        const RwV3d& a = mesh.vertices[static_cast<std::size_t>(mesh.polygonNumbers[static_cast<std::size_t>(i)] - 1)];
        const RwV3d& b = mesh.vertices[static_cast<std::size_t>(
            mesh.polygonNumbers[static_cast<std::size_t>(i + 1 < to ? i + 1 : from)] - 1)];
        // Each edge adds its share, with the last corner joined to the first. The unit square
        // (0,0,0), (0,0,1), (1,0,1), (1,0,0) sums to y = 2, twice its area, so its normal points
        // up.
        normal.x += (a.y - b.y) * (a.z + b.z);
        normal.y += (a.z - b.z) * (a.x + b.x);
        normal.z += (a.x - b.x) * (a.y + b.y);
        centre = {centre.x + a.x / static_cast<float>(k), centre.y + a.y / static_cast<float>(k),
                  centre.z + a.z / static_cast<float>(k)};
    }
    const float length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
    // A polygon without area keeps a zero normal instead of being divided by zero.
    if (length > 0) normal = {normal.x / length, normal.y / length, normal.z / length};
}

}  // namespace

StockMesh& stock_mesh(RwClump clump) {
    auto& all = meshes();
    // Copies of stocks that are gone are dropped on the way.
    std::erase_if(all, [](const auto& entry) { return RwGetClumpNumVertices(entry.first) == 0; });
    StockMesh& mesh = all[clump];
    // A new entry has clump 0, so it fails the first test and is read here; a clump that no longer
    // passes the probes is read again in place.
    if (mesh.clump != clump || !still_true(mesh)) read_mesh(mesh, clump);
    return mesh;
}

void MoveStockVertex(StockMesh& mesh, int n, const RwV3d& position) {
    RwV3d& v = mesh.vertices[static_cast<std::size_t>(n - 1)];
    // Compared before v is overwritten. The grid holds only x and z, so a purely vertical cut
    // keeps it; resetting it sets cells to 0, which makes the next probe rebuild it.
    if (v.x != position.x || v.z != position.z) mesh.footprint = {};
    v = position;
    RwSetClumpVertex(mesh.clump, n, &position);
    mesh.movedSinceMarked.push_back(n);
}

void MarkMovedFaces(StockMesh& mesh, float heightLimit) {
    std::vector<int> polygons;
    for (int n : mesh.movedSinceMarked) {
        for (int i = mesh.vertexStart[static_cast<std::size_t>(n - 1)];
             i < mesh.vertexStart[static_cast<std::size_t>(n)]; ++i)
            polygons.push_back(mesh.vertexPolygons[static_cast<std::size_t>(i)]);
    }
    mesh.movedSinceMarked.clear();
    // Neighbouring vertices share polygons and a vertex can be logged twice, so duplicates are
    // removed and each polygon is recoloured once.
    std::sort(polygons.begin(), polygons.end());
    polygons.erase(std::unique(polygons.begin(), polygons.end()), polygons.end());
    for (int p : polygons) {
        RwV3d normal, centre;
        normal_and_centre(mesh, p, normal, centre);
        ApplyCutLook(mesh.polygons[static_cast<std::size_t>(p)], CutPolygonLook(normal, centre, heightLimit));
    }
}

namespace {

void polygon_footprint(const StockMesh& mesh, int p, float& x0, float& x1, float& z0, float& z1) {
    x0 = z0 = 1e30f;
    x1 = z1 = -1e30f;
    for (int i = mesh.polygonStart[static_cast<std::size_t>(p)]; i < mesh.polygonStart[static_cast<std::size_t>(p) + 1];
         ++i) {
        const RwV3d& v = mesh.vertices[static_cast<std::size_t>(mesh.polygonNumbers[static_cast<std::size_t>(i)] - 1)];
        x0 = std::min(x0, v.x);
        x1 = std::max(x1, v.x);
        z0 = std::min(z0, v.z);
        z1 = std::max(z1, v.z);
    }
}

void build_footprint(StockMesh& mesh) {
    auto& g = mesh.footprint;
    const int polygons = static_cast<int>(mesh.polygons.size());
    // About four polygons per cell on average: 400 polygons give 20 / 2 = 10 cells a side, 100 in
    // all. Small meshes get a single cell.
    g.cells = std::max(1, static_cast<int>(std::sqrt(static_cast<float>(polygons)) / 2));
    float maxX = -1e30f, maxZ = -1e30f;
    g.minX = g.minZ = 1e30f;
    for (const RwV3d& v : mesh.vertices) {
        g.minX = std::min(g.minX, v.x);
        g.minZ = std::min(g.minZ, v.z);
        maxX = std::max(maxX, v.x);
        maxZ = std::max(maxZ, v.z);
    }
    // The lower bound keeps the divisions by cell size valid for a stock with no extent in x or z.
    g.cellX = std::max((maxX - g.minX) / static_cast<float>(g.cells), 1e-6f);
    g.cellZ = std::max((maxZ - g.minZ) / static_cast<float>(g.cells), 1e-6f);
    // A vertex on the far edge works out as index g.cells and is pulled back into the last cell.
    auto cell = [&](float value, float origin, float size) {
        return std::clamp(static_cast<int>((value - origin) / size), 0, g.cells - 1);
    };
    std::vector<std::vector<int>> lists(static_cast<std::size_t>(g.cells * g.cells));
    for (int p = 0; p < polygons; ++p) {
        float x0, x1, z0, z1;
        polygon_footprint(mesh, p, x0, x1, z0, z1);
        // A polygon is listed in each cell its bounding rectangle touches, so a probe has to
        // search one cell only.
        for (int i = cell(x0, g.minX, g.cellX); i <= cell(x1, g.minX, g.cellX); ++i) {
            for (int k = cell(z0, g.minZ, g.cellZ); k <= cell(z1, g.minZ, g.cellZ); ++k)
                lists[static_cast<std::size_t>(i * g.cells + k)].push_back(p);
        }
    }
    // The lists are flattened: cell (i, k) has number c = i * cells + k, and its polygons lie from
    // start[c] up to start[c + 1].
    g.start.assign(1, 0);
    g.polygons.clear();
    for (const auto& list : lists) {
        g.polygons.insert(g.polygons.end(), list.begin(), list.end());
        g.start.push_back(static_cast<int>(g.polygons.size()));
    }
}

// The height where the vertical line at (x, z) crosses the polygon, when it
// does and the polygon faces `up` (its front toward a ray looking down).
bool polygon_height(const StockMesh& mesh, int p, float x, float z, bool up, float& height) {
    const int from = mesh.polygonStart[static_cast<std::size_t>(p)],
              to = mesh.polygonStart[static_cast<std::size_t>(p) + 1];
    if (to - from < 3) return false;
    auto at = [&](int i) -> const RwV3d& {
        return mesh.vertices[static_cast<std::size_t>(mesh.polygonNumbers[static_cast<std::size_t>(i)] - 1)];
    };
    // Only the y part of Newell's sum is needed, as its sign tells which way the polygon faces. An
    // edge-on polygon sums to 0 and is refused for both directions.
    float normalY = 0;
    for (int i = from; i < to; ++i) {
        const RwV3d& a = at(i);
        const RwV3d& b = at(i + 1 < to ? i + 1 : from);
        normalY += (a.z - b.z) * (a.x + b.x);
    }
    if (up ? normalY <= 0 : normalY >= 0) return false;
    const RwV3d& a = at(from);
    // The polygon is split into a fan of triangles from its first corner; those with no area seen
    // from above are skipped.
    for (int i = from + 1; i + 1 < to; ++i) {
        const RwV3d& b = at(i);
        const RwV3d& c = at(i + 1);
        const float d = (b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z);
        if (d == 0) continue;
        // u and v are the weights of b and c. With a (0,10,0), b (4,10,0), c (0,14,4) and the
        // point (1,1), d is 16, both weights are 0.25 and the height is 11. Points on an edge
        // count as inside.
        const float u = ((x - a.x) * (c.z - a.z) - (c.x - a.x) * (z - a.z)) / d;
        const float v = ((b.x - a.x) * (z - a.z) - (x - a.x) * (b.z - a.z)) / d;
        if (u < 0 || v < 0 || u + v > 1) continue;
        height = a.y + u * (b.y - a.y) + v * (c.y - a.y);
        return true;
    }
    return false;
}

}  // namespace

StockRayHit StockDownwardHit(StockMesh& mesh, const float toWorld[4][4], const float toOwn[4][4], float x, float z,
                             float from, float to) {
    StockRayHit result;
    // The world's vertical in the stock's frame: straight only for a stock
    // turned about y (and scaled) at most.
    const float dx = toOwn[1][0], dy = toOwn[1][1], dz = toOwn[1][2];
    // The tolerance is relative to dy, so the stock's scale does not matter; dy == 0 needs its own
    // test because 0 > 0 is false.
    if (std::fabs(dx) > 1e-6f * std::fabs(dy) || std::fabs(dz) > 1e-6f * std::fabs(dy) || dy == 0) return result;
    // Own x and z must not add to world height, since the height below is worked out from own y
    // alone.
    if (std::fabs(toWorld[0][1]) > 1e-6f || std::fabs(toWorld[2][1]) > 1e-6f) return result;
    result.known = true;
    if (mesh.polygons.empty()) return result;
    if (mesh.footprint.cells == 0) build_footprint(mesh);
    const RwV3d own{x * toOwn[0][0] + z * toOwn[2][0] + toOwn[3][0], 0,
                    x * toOwn[0][2] + z * toOwn[2][2] + toOwn[3][2]};
    const auto& g = mesh.footprint;
    const int i = static_cast<int>(std::floor((own.x - g.minX) / g.cellX));
    const int k = static_cast<int>(std::floor((own.z - g.minZ) / g.cellZ));
    // One cell of slack is allowed on each side, so a probe exactly on the far edge is clamped
    // into the last cell; farther out is a known miss.
    if (i < -1 || k < -1 || i > g.cells || k > g.cells) return result;
    const int ci = std::clamp(i, 0, g.cells - 1), ck = std::clamp(k, 0, g.cells - 1);
    // Front faces for a ray going down in the world; a frame that flips y
    // turns them over.
    const bool up = toWorld[1][1] > 0;
    const float mirror = toWorld[0][0] * toWorld[2][2] - toWorld[0][2] * toWorld[2][0];
    // The product's sign tells whether the frame mirrors. A half turn about x has [1][1] = -1 and
    // mirror = -1, so the product is positive and faceUp is false: polygons facing down in the own
    // frame are the ones the ray meets.
    const bool faceUp = toWorld[1][1] * mirror < 0 ? !up : up;
    float best = -1e30f;
    for (int n = g.start[static_cast<std::size_t>(ci * g.cells + ck)];
         n < g.start[static_cast<std::size_t>(ci * g.cells + ck) + 1]; ++n) {
        float ownHeight = 0;
        if (!polygon_height(mesh, g.polygons[static_cast<std::size_t>(n)], own.x, own.z, faceUp, ownHeight)) continue;
        const float world = ownHeight * toWorld[1][1] + toWorld[3][1];
        // `from` itself counts and `to` does not: from 10 to 2, a face at 10 is a hit and one at 2
        // is not. The highest remaining face is what the ray meets first.
        if (world > from || world <= to) continue;
        if (world > best) best = world;
    }
    if (best > -1e30f) {
        result.hit = true;
        result.height = best;
    }
    return result;
}

// References handed out by stock_mesh are dead after this call.
void ForgetStockMeshes() { meshes().clear(); }

}  // namespace ko3d
