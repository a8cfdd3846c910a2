/*
 * Lowers the stock vertices beneath a vertical tool to the tool's underside. CutStock takes each
 * vertex into world space through Frame, asks ToolLowerSurface for the height at its distance from
 * the axis, and writes the lowered point back in the stock's own frame. Frame holds plain copies
 * of the elements, so the library matrices it creates are destroyed straight away.
 */
#include "sim3d/machines/mill_cutting.h"

#include <algorithm>
#include <cmath>

namespace ko3d {

float ToolLowerSurface(const ToolShape& tool, float r, float t) {
    const float R = tool.radius;
    switch (tool.shape) {
    // With R 5 and r 3 the ball is 5 - 4 = 1 above its tip; max stops rounding from giving a
    // negative root.
    case kBallMill: return t + R - std::sqrt(std::max(0.0f, R * R - r * r));
    case kBullNoseMill: {
        const float c = tool.corner;
        if (c <= 0 || c > R || r <= R - c) return t;
        // Flat out to R - c, then a rounded rim: R 10, c 2, r 9 gives d 1 and a rise of 2 -
        // sqrt(3), about 0.27.
        const float d = r - (R - c);
        return t + c - std::sqrt(std::max(0.0f, c * c - d * d));
    }
    case kDrill: return t + r;
    case kTaperMill: {
        const float a = tool.corner, b = tool.halfAngle;
        if (b <= 0 || r <= a) return t;
        return t + (r - a) / std::tan(b);
    }
    default: return t;
    }
}

Frame Frame::of_clump(RwClump clump) {
    Frame f{};
    const RwMatrix m = RwCreateMatrix();
    RwGetClumpLTM(clump, m);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) f.m[r][c] = RwGetMatrixElement(m, r, c);
    }
    RwDestroyMatrix(m);
    return f;
}

Frame Frame::inverse() const {
    Frame out{};
    const RwMatrix a = RwCreateMatrix(), b = RwCreateMatrix();
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) RwSetMatrixElement(a, r, c, m[r][c]);
    }
    RwInvertMatrix(a, b);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) out.m[r][c] = RwGetMatrixElement(b, r, c);
    }
    RwDestroyMatrix(a);
    RwDestroyMatrix(b);
    return out;
}

RwV3d Frame::apply(const RwV3d& p) const {
    return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
            p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
            p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]};
}

CutResult CutStock(StockMesh& mesh, int count, const Frame& toWorld, float axisX, float axisZ, float tipHeight,
                   float bottom, const ToolShape& tool) {
    CutResult result;
    // Vertex numbers start at 1, so count 9 covers 1..8, and size + 1 still reaches the last
    // vertex.
    const int last = std::min(count, static_cast<int>(mesh.vertices.size()) + 1);
    const float R = tool.radius;
    Frame toOwn{};
    bool haveInverse = false;
    for (int n = 1; n < last; ++n) {
        const RwV3d p = toWorld.apply(mesh.vertices[static_cast<std::size_t>(n - 1)]);
        const float dx = p.x - axisX, dz = p.z - axisZ;
        if (std::fabs(dx) >= R || std::fabs(dz) >= R) continue;
        const float r = std::sqrt(dx * dx + dz * dz);
        if (r >= R) continue;
        const float h = ToolLowerSurface(tool, r, tipHeight);
        if (p.y < h) continue;
        if (!haveInverse) {
            // Inverted only once, at the first vertex that needs it; a pass that cuts nothing
            // skips the work.
            toOwn = toWorld.inverse();
            haveInverse = true;
        }
        MoveStockVertex(mesh, n, toOwn.apply({p.x, std::max(h, bottom), p.z}));
        result.cut = true;
        // With bottom 0.100 and h 0.098 the vertex rests at 0.100 and the pass counts as through.
        if (h < bottom) result.through = true;
    }
    return result;
}

}  // namespace ko3d
