/*
 * Divides the stock's top face into whole cells, with limits on the count.
 */
#include "control/verify/machine3d/stock_grid.h"

#include <algorithm>
#include <cmath>

namespace machine3d {

namespace {

int cells(double size, double cell) {
    if (!(cell > 0) || !(size > 0)) return 1;
    const double n = size / cell;
    if (!std::isfinite(n)) return 512;
    // A partial cell is dropped: 3.2 / 0.5 gives 6.
    return std::clamp(static_cast<int>(n), 1, 512);
}

}  // namespace

StockGrid stock_grid(double length, double width, double cell) { return {cells(length, cell), cells(width, cell)}; }

}  // namespace machine3d
