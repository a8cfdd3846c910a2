#pragma once
// The cuttable stock's grid: cells of `StockPolygon` over the stock's top
// face, 1..512 across each way, plus four bottom corners.

namespace machine3d {

struct StockGrid {
    int nx = 1, nz = 1;
    // (nx + 1) x (nz + 1) top vertices and the four bottom corners.
    int VertexCount() const { return (nx + 1) * (nz + 1) + 4; }
};

StockGrid stock_grid(double length, double width, double cell);

}  // namespace machine3d
