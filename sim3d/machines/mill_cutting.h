#pragma once
// Material removal of the mill models: the tool's lower surface by shape,
// and the stock's vertices under the tool pushed down to it.

#include "sim3d/machines/stock_mesh.h"

namespace ko3d {

enum ToolShapeCode : int { kFlatEndMill = 1, kBallMill = 2, kBullNoseMill = 3, kDrill = 4, kTaperMill = 5 };

struct ToolShape {
    int shape = kFlatEndMill;
    float radius = 0;     // R, metres
    float corner = 0;     // corner radius (bull nose) or tip radius (taper)
    float halfAngle = 0;  // taper, radians
};

// The height of the tool's lower surface at distance r (< R) from its axis,
// the tip at height t. Tools without a defined surface (a taper of
// half-angle 0, a bull nose whose corner radius exceeds R) cut flat.
float ToolLowerSurface(const ToolShape& tool, float r, float t);

// A point's own-frame and world positions under a row-vector matrix.
struct Frame {
    float m[4][4];
    static Frame of_clump(RwClump clump);  // its local-to-world matrix
    Frame inverse() const;
    RwV3d apply(const RwV3d& p) const;
};

struct CutResult {
    bool cut = false;
    bool through = false;  // the tool went below the stock's bottom
};

// Cuts vertices 1 .. count - 1 of the stock that lie within R of the tool
// axis (vertical, through axisX, axisZ) and at or above the tool's surface,
// down to max(h, bottom).
CutResult CutStock(StockMesh& mesh, int count, const Frame& toWorld, float axisX, float axisZ, float tipHeight,
                   float bottom, const ToolShape& tool);

}  // namespace ko3d
