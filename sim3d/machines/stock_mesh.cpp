#include "sim3d/machines/stock_mesh.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "sim3d/machines/machine_impacts.h"

namespace ko3d {
namespace {

std::map<RwClump, StockMesh>& meshes() {
    static std::map<RwClump, StockMesh> all;
    return all;
}

bool same(const RwV3d& a, const RwV3d& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// A few probes tell whether the copy still matches the scene.
bool still_true(const StockMesh& mesh) {
    const int count = RwGetClumpNumVertices(mesh.clump);
    if (count != static_cast<int>(mesh.vertices.size()) || count == 0) return false;
    for (int n : {1, count / 2 + 1, count}) {
        RwV3d v;
        RwGetClumpVertex(mesh.clump, n, &v);
        if (!same(v, mesh.vertices[static_cast<std::size_t>(n - 1)])) return false;
    }
    return true;
}

void read_mesh(StockMesh& mesh, RwClump clump) {
    mesh = StockMesh{};
    mesh.clump = clump;
    const int count = RwGetClumpNumVertices(clump);
    mesh.vertices.resize(static_cast<std::size_t>(count));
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
        const int k = std::min(RwGetPolygonVertices(polygon, numbers, 64), 64);
        mesh.polygons.push_back(polygon);
        for (int i = 0; i < k; ++i) {
            mesh.polygonNumbers.push_back(numbers[i]);
            if (numbers[i] >= 1 && numbers[i] <= count) ++perVertex[static_cast<std::size_t>(numbers[i])];
        }
        mesh.polygonStart.push_back(static_cast<int>(mesh.polygonNumbers.size()));
    }
    mesh.vertexStart.assign(static_cast<std::size_t>(count) + 1, 0);
    for (int n = 1; n <= count; ++n)
        mesh.vertexStart[static_cast<std::size_t>(n)] =
            mesh.vertexStart[static_cast<std::size_t>(n - 1)] + perVertex[static_cast<std::size_t>(n)];
    mesh.vertexPolygons.resize(static_cast<std::size_t>(mesh.vertexStart.back()));
    std::vector<int> fill(mesh.vertexStart.begin(), mesh.vertexStart.end() - 1);
    for (int p = 0; p < polygons; ++p) {
        for (int i = mesh.polygonStart[static_cast<std::size_t>(p)];
             i < mesh.polygonStart[static_cast<std::size_t>(p) + 1]; ++i) {
            const int n = mesh.polygonNumbers[static_cast<std::size_t>(i)];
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
        normal.x += (a.y - b.y) * (a.z + b.z);
        normal.y += (a.z - b.z) * (a.x + b.x);
        normal.z += (a.x - b.x) * (a.y + b.y);
        centre = {centre.x + a.x / static_cast<float>(k), centre.y + a.y / static_cast<float>(k),
                  centre.z + a.z / static_cast<float>(k)};
    }
    const float length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
    if (length > 0) normal = {normal.x / length, normal.y / length, normal.z / length};
}

}  // namespace

StockMesh& stock_mesh(RwClump clump) {
    auto& all = meshes();
    // Copies of stocks that are gone are dropped on the way.
    std::erase_if(all, [](const auto& entry) { return RwGetClumpNumVertices(entry.first) == 0; });
    StockMesh& mesh = all[clump];
    if (mesh.clump != clump || !still_true(mesh)) read_mesh(mesh, clump);
    return mesh;
}

void MoveStockVertex(StockMesh& mesh, int n, const RwV3d& position) {
    mesh.vertices[static_cast<std::size_t>(n - 1)] = position;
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
    std::sort(polygons.begin(), polygons.end());
    polygons.erase(std::unique(polygons.begin(), polygons.end()), polygons.end());
    for (int p : polygons) {
        RwV3d normal, centre;
        normal_and_centre(mesh, p, normal, centre);
        ApplyCutLook(mesh.polygons[static_cast<std::size_t>(p)], CutPolygonLook(normal, centre, heightLimit));
    }
}

void ForgetStockMeshes() { meshes().clear(); }

}  // namespace ko3d
