#include "control/verify/engine/height_field.h"

#include <algorithm>
#include <cmath>

namespace preview {
namespace {

constexpr double kTiny = 1e-12;
constexpr int kSearchSteps = 40;
constexpr int kGroup = 8;

// The largest float at or below `v`: a float height h is at or below v
// exactly when h <= this, so cells are compared as floats.
float float_at_or_below(double v) {
    float f = static_cast<float>(v);
    if (static_cast<double>(f) > v) f = std::nextafter(f, -HUGE_VALF);
    return f;
}

// Smallest value of a convex function on [lo, hi] (golden-section search).
// `length`: the move's length, so the search ends at a step of about a
// micro-inch along it rather than after a fixed count.
template <typename F>
double convex_minimum(F f, double lo, double hi, double length) {
    const double g = (std::sqrt(5.0) - 1) / 2;
    double a = lo, b = hi;
    double c = b - g * (b - a), d = a + g * (b - a);
    double fc = f(c), fd = f(d);
    for (int k = 0; k < kSearchSteps && (b - a) * length > 1e-6; ++k) {
        if (fc < fd) {
            b = d, d = c, fd = fc;
            c = b - g * (b - a), fc = f(c);
        } else {
            a = c, c = d, fc = fd;
            d = a + g * (b - a), fd = f(d);
        }
    }
    return std::min({fc, fd, f(lo), f(hi)});
}

// What every cell under one move shares, worked out once per move. The
// per-cell arithmetic below is written term for term as it always was, so
// that the cut stock stays the same to the last bit.
struct Sweep {
    explicit Sweep(const ToolMove& m)
        : from(m.from),
          tool(m.tool),
          r(m.tool.Radius()),
          vx(m.to.x - m.from.x),
          vy(m.to.y - m.from.y),
          a(vx * vx + vy * vy),
          dz(m.to.z - m.from.z),
          length(std::sqrt(a + dz * dz)),
          flat(m.tool.FlatBottom()),
          to(m.to),
          across(std::hypot(vx, vy)),
          sides(across > kTiny && std::abs(vy) > kTiny),
          nx(sides ? -vy / across * r : 0),
          ny(sides ? vx / across * r : 0) {}

    // Where the line at `y` crosses the area the tool's disc sweeps (a
    // capsule, so one interval); false when it misses.
    bool Span(double y, double& xmin, double& xmax) const {
        xmin = HUGE_VAL, xmax = -HUGE_VAL;
        auto disc = [&](double px, double py) {
            const double dy = y - py;
            if (std::abs(dy) > r) return;
            const double h = std::sqrt(r * r - dy * dy);
            xmin = std::min(xmin, px - h), xmax = std::max(xmax, px + h);
        };
        disc(from.x, from.y);
        disc(to.x, to.y);
        if (sides) {
            for (const double side : {-1.0, 1.0}) {
                const double t = (y - from.y - side * ny) / vy;
                if (t >= 0 && t <= 1) {
                    const double x = from.x + side * nx + t * vx;
                    xmin = std::min(xmin, x), xmax = std::max(xmax, x);
                }
            }
        }
        return xmin <= xmax;
    }

    double Height(double t, double b, double c) const {
        const double d2 = std::max(0.0, a * t * t - 2 * b * t + c);
        return from.z + dz * t + tool.HeightAt(std::min(std::sqrt(d2), r));
    }

    // The lowest cutting height over cell centre (cx, cy) along the move,
    // or false when the tool never reaches the cell or cannot cut below
    // `lowest` (in: the cell's height now).
    bool LowestCut(double cx, double cy, double& lowest) const {
        const double wx = cx - from.x, wy = cy - from.y;
        const double b = wx * vx + wy * vy, c = wx * wx + wy * wy;
        double lo = 0, hi = 1;
        if (a < kTiny) {
            if (c > r * r) return false;
        } else {
            // Where along the move the cell centre is under the tool.
            const double disc = b * b - a * (c - r * r);
            if (disc < 0) return false;
            const double root = std::sqrt(disc);
            lo = std::max(0.0, (b - root) / a);
            hi = std::min(1.0, (b + root) / a);
            if (lo > hi) return false;
        }
        const double nearest = a < kTiny ? lo : std::clamp(b / a, lo, hi);
        const double atNearest = Height(nearest, b, c);
        if (std::abs(dz) < kTiny) {
            // Level move: the lowest point is where the axis passes nearest.
            lowest = atNearest;
            return true;
        }
        // No point of the move can cut below its lowest tip plus the tool's
        // rise at the nearest pass: most cells a short move covers were cut
        // as deep by the move before, and end here.
        const double bound = from.z + dz * (dz > 0 ? lo : hi) + (atNearest - from.z - dz * nearest);
        if (bound >= lowest) return false;
        // A flat bottom makes the height linear along the move, and rounding
        // keeps it monotonic: the search would end on the lower end's value.
        if (flat) {
            lowest = Height(dz > 0 ? lo : hi, b, c);
            return true;
        }
        lowest = convex_minimum([&](double t) { return Height(t, b, c); }, lo, hi, length);
        return true;
    }

    Point3 from;
    ToolProfile tool;
    double r, vx, vy, a, dz, length;
    bool flat;
    Point3 to;
    double across;  // the move's length in XY
    bool sides;     // the capsule has straight sides that cross rows
    double nx, ny;  // from the axis to a side
};

}  // namespace

void HeightField::Reset(const Point3& corner, const Point3& size, double cell, std::size_t maxCells) {
    corner_ = corner;
    top_ = corner.z + std::max(size.z, 0.0);
    cell_ = cell > 0 ? cell : 0.01;
    const double lx = std::max(size.x, kTiny), ly = std::max(size.y, kTiny);
    maxCells = std::max<std::size_t>(maxCells, 1);
    // Grow the cell until the grid fits the cap: memory follows the stock and
    // the resolution, never the program.
    while (std::ceil(lx / cell_) * std::ceil(ly / cell_) > static_cast<double>(maxCells)) cell_ *= 1.25;
    columns_ = std::max(1, static_cast<int>(std::ceil(lx / cell_ - 1e-9)));
    rows_ = std::max(1, static_cast<int>(std::ceil(ly / cell_ - 1e-9)));
    const std::size_t n = static_cast<std::size_t>(columns_) * rows_;
    heights_.assign(n, static_cast<float>(top_));
    colours_.assign(n, kStockColour);
    changedFirst_ = 0;
    changedLast_ = rows_ - 1;
}

// Far outside the grid the index is held just beyond it, where a cast to
// int is still defined.
int HeightField::RowOf(double y) const {
    return static_cast<int>(std::clamp(std::floor((y - corner_.y) / cell_), -1.0, static_cast<double>(rows_)));
}
int HeightField::ColumnOf(double x) const {
    return static_cast<int>(std::clamp(std::floor((x - corner_.x) / cell_), -1.0, static_cast<double>(columns_)));
}

bool HeightField::Reach(const ToolMove& m, Tile& reach) const {
    if (heights_.empty() || std::min(m.from.z, m.to.z) >= top_) return false;
    const double r = m.tool.Radius();
    reach.rowBegin = std::max(0, RowOf(std::min(m.from.y, m.to.y) - r));
    reach.rowEnd = std::min(rows_ - 1, RowOf(std::max(m.from.y, m.to.y) + r)) + 1;
    reach.columnBegin = std::max(0, ColumnOf(std::min(m.from.x, m.to.x) - r));
    reach.columnEnd = std::min(columns_ - 1, ColumnOf(std::max(m.from.x, m.to.x) + r)) + 1;
    return reach.rowBegin < reach.rowEnd && reach.columnBegin < reach.columnEnd;
}

void HeightField::Cut(const Point3& from, const Point3& to, const ToolProfile& tool, uint32_t colour) {
    Cut(ToolMove{from, to, tool, colour});
}

void HeightField::Cut(const ToolMove& move) {
    Tile reach{};
    if (!Reach(move, reach)) return;
    CutTile(move, reach);
    MarkChangedRows(reach.rowBegin, reach.rowEnd - 1);
}

void HeightField::CutTile(const ToolMove& move, const Tile& tile) {
    Tile reach{};
    if (Reach(move, reach)) CutTile(move, reach, tile);
}

void HeightField::CutTile(const ToolMove& move, const Tile& reach, const Tile& tile) {
    const int j0 = std::max(reach.rowBegin, tile.rowBegin), j1 = std::min(reach.rowEnd, tile.rowEnd) - 1;
    const int firstColumn = std::max(0, tile.columnBegin), lastColumn = std::min(columns_, tile.columnEnd) - 1;
    const Sweep sweep(move);
    const float tip = float_at_or_below(std::min(move.from.z, move.to.z));
    const float bottom = static_cast<float>(corner_.z);
    for (int j = j0; j <= j1; ++j) {
        const double cy = corner_.y + (j + 0.5) * cell_;
        double xmin = 0, xmax = 0;
        if (!sweep.Span(cy, xmin, xmax)) continue;
        const int i0 = std::max(firstColumn, ColumnOf(xmin));
        const int i1 = std::min(lastColumn, ColumnOf(xmax));
        float* heights = heights_.data() + Index(0, j);
        uint32_t* colours = colours_.data() + Index(0, j);
        auto cut = [&](int i) {
            if (heights[i] <= tip) return;
            double lowest = heights[i];
            if (!sweep.LowestCut(corner_.x + (i + 0.5) * cell_, cy, lowest) || lowest >= heights[i]) return;
            heights[i] = std::max(static_cast<float>(lowest), bottom);
            colours[i] = move.colour;
        };
        // Most cells under a move were cut deeper than its lowest tip by
        // the moves before it: eight at a time are passed over with a
        // compare each and no branch.
        int i = i0;
        for (; i + kGroup - 1 <= i1; i += kGroup) {
            bool above = false;
            for (int k = 0; k < kGroup; ++k) above |= heights[i + k] > tip;
            if (above)
                for (int k = 0; k < kGroup; ++k) cut(i + k);
        }
        for (; i <= i1; ++i) cut(i);
    }
}

void HeightField::MarkChangedRows(int first, int last) {
    if (first > last) return;
    if (changedFirst_ > changedLast_) {
        changedFirst_ = first, changedLast_ = last;
        return;
    }
    changedFirst_ = std::min(changedFirst_, first);
    changedLast_ = std::max(changedLast_, last);
}

bool HeightField::TakeChangedRows(int& first, int& count) {
    if (changedFirst_ > changedLast_) return false;
    first = changedFirst_;
    count = changedLast_ - changedFirst_ + 1;
    changedFirst_ = 0, changedLast_ = -1;
    return true;
}

}  // namespace preview
