#pragma once
// Where the station palette puts its stations: at least 4 columns (the
// whole square root of the count otherwise), as many rows as needed.

struct PaletteRect {
    int left, top, width, height;
};

struct PaletteLayout {
    int stations = 0;
    int columns = 4;
    int rows = 0;
    int captionHeight = 0;  // one caption line
    int Width() const { return 2 + 28 * columns; }
    int Height() const { return 32 * rows + 2 * (2 + captionHeight) + 4; }
    // The cell of station i (26 x 30); the hit area is 2 smaller on every side.
    PaletteRect Cell(int i) const;
    // The station under (x, y), -1 for none.
    int StationAt(int x, int y) const;
};

PaletteLayout palette_layout(int stations, int captionHeight);
