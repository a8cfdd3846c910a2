#pragma once
// The cuttable stock as the cutter sees it: the stock clump's vertices in
// its own frame and the polygons around each vertex, read from the scene
// library once per stock and kept while the stock is cut. The cutter is
// the one writer of the stock's vertices, so the copy stays true; a stock
// changed behind its back is read again.

#include <cstdint>
#include <vector>

#include "sim3d/render/rwl.h"

namespace ko3d {

struct StockMesh {
    RwClump clump = 0;
    std::vector<RwV3d> vertices;  // vertex n at n - 1, own frame
    std::vector<RwPolygon> polygons;
    std::vector<int> polygonStart;  // polygon p's vertex numbers at polygonStart[p] .. [p + 1]
    std::vector<int> polygonNumbers;
    std::vector<int> vertexStart;  // polygons of vertex n at vertexStart[n - 1] .. [n]
    std::vector<int> vertexPolygons;
    std::vector<int> movedSinceMarked;  // vertex numbers
    float top = 0;                      // highest own-frame y of the uncut stock
    // Polygons by their footprint on a grid over the stock's own x and z,
    // built on the first probe; dropped when a vertex moves sideways.
    struct FootprintGrid {
        int cells = 0;
        float minX = 0, minZ = 0, cellX = 1, cellZ = 1;
        std::vector<int> start, polygons;
    } footprint;
};

// The mesh of a stock clump, read again when the clump changed.
StockMesh& stock_mesh(RwClump clump);
// Moves vertex n to an own-frame position, in the copy and the scene.
void MoveStockVertex(StockMesh& mesh, int n, const RwV3d& position);
// Recolours the polygons around the vertices moved since the last call.
void MarkMovedFaces(StockMesh& mesh, float heightLimit);
// What a ray straight down at world (x, z) meets first of the stock's front
// faces between the heights `from` and `to`: known is false when the stock's
// frame is turned so the ray is not straight down in it (ask the library).
struct StockRayHit {
    bool known = false;
    bool hit = false;
    float height = 0;
};
StockRayHit StockDownwardHit(StockMesh& mesh, const float toWorld[4][4], const float toOwn[4][4], float x, float z,
                             float from, float to);

// Forgets every copy (tests, a scene reset).
void ForgetStockMeshes();

}  // namespace ko3d
