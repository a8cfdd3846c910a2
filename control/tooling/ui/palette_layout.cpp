/*
 * Computes the grid of the station palette and maps points back to stations, without drawing, so
 * that painting and hit testing can rely on the same cells.
 */
#include "control/tooling/ui/palette_layout.h"

#include <algorithm>
#include <cmath>

PaletteLayout palette_layout(int stations, int captionHeight) {
    PaletteLayout l;
    l.stations = std::max(stations, 0);
    // The root is truncated: 40 stations give 6 columns and 7 rows, while 12 give the minimum of 4
    // columns and 3 rows.
    l.columns = std::max(4, static_cast<int>(std::sqrt(static_cast<double>(l.stations))));
    l.rows = l.stations / l.columns + (l.stations % l.columns ? 1 : 0);
    l.captionHeight = captionHeight;
    return l;
}

PaletteRect PaletteLayout::Cell(int i) const {
    const int column = i % columns, row = i / columns;
    // Cells repeat every 28 x 32 pixels. With 4 columns, station 5 is in column 1, row 1, at left
    // 31, top 35.
    return {2 + column * 28 + 1, 2 + row * 32 + 1, 26, 30};
}

int PaletteLayout::StationAt(int x, int y) const {
    for (int i = 0; i < stations; ++i) {
        const PaletteRect c = Cell(i);
        // The upper bounds are exclusive: station 5 above is hit for x 33 to 54 and y 37 to 62.
        if (x >= c.left + 2 && x < c.left + c.width - 2 && y >= c.top + 2 && y < c.top + c.height - 2) return i;
    }
    return -1;
}
