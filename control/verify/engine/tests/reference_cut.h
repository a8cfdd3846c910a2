/*
 * Cuts a grid of heights with a tool that moves in a straight line. Stock copies the grid out of a
 * HeightField; its Cut finds the rows under the move, asks swept_span for the columns of each row
 * and lowest_cut for the cells, and lowest_cut calls convex_minimum when Z changes along the move.
 * Even reordering a sum can change the last bit of a result, so the arithmetic has to stay in its
 * present order.
 */
#pragma once
// The height field's cut as it was first written: one cell at a time, each
// cell's lowest cut found by a golden-section search. Kept word for word as
// the yardstick the faster cut must match to the last bit.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "control/verify/engine/height_field.h"

namespace preview::reference {

constexpr double kTiny = 1e-12;
constexpr int kSearchSteps = 40;

// Golden-section search for the lowest value of a convex f on [lo, hi]. Each step drops the end
// beyond the worse inner point and reuses the better one, so it costs a single call of f.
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
    // The search only closes in on an end, so a minimum exactly there is taken from f(lo) or
    // f(hi).
    return std::min({fc, fd, f(lo), f(hi)});
}

inline bool swept_span(const Point3& from, const Point3& to, double r, double y, double& xmin, double& xmax) {
    // Starts as an empty span: when neither disc nor edge meets the row, xmin stays above xmax and
    // the result is false.
    xmin = HUGE_VAL, xmax = -HUGE_VAL;
    auto disc = [&](double px, double py) {
        const double dy = y - py;
        if (std::abs(dy) > r) return;
        const double h = std::sqrt(r * r - dy * dy);
        xmin = std::min(xmin, px - h), xmax = std::max(xmax, px + h);
    };
    disc(from.x, from.y);
    disc(to.x, to.y);
    const double vx = to.x - from.x, vy = to.y - from.y;
    const double length = std::hypot(vx, vy);
    if (length > kTiny && std::abs(vy) > kTiny) {
        const double nx = -vy / length * r, ny = vx / length * r;
        for (const double side : {-1.0, 1.0}) {
            // Where the row crosses a long edge of the swept band. From (0, 0) to (0, 2) with r
            // 0.5, row 1 misses both discs; t is 0.5 and the edges give -0.5 and 0.5.
            const double t = (y - from.y - side * ny) / vy;
            if (t >= 0 && t <= 1) {
                const double x = from.x + side * nx + t * vx;
                xmin = std::min(xmin, x), xmax = std::max(xmax, x);
            }
        }
    }
    return xmin <= xmax;
}

// `lowest` comes in as the cell's present height, which lets the search be skipped. True does not
// mean that the cut is lower, so the caller compares again.
inline bool lowest_cut(double cx, double cy, const Point3& from, const Point3& to, const ToolProfile& tool,
                       double& lowest) {
    const double r = tool.Radius();
    const double wx = cx - from.x, wy = cy - from.y;
    const double vx = to.x - from.x, vy = to.y - from.y;
    const double a = vx * vx + vy * vy, b = wx * vx + wy * vy, c = wx * wx + wy * wy;
    double lo = 0, hi = 1;
    if (a < kTiny) {
        if (c > r * r) return false;
    } else {
        // The tool covers the cell centre while a*t*t - 2*b*t + c <= r*r; the roots, clipped to
        // the move, bound t.
        const double disc = b * b - a * (c - r * r);
        if (disc < 0) return false;
        const double root = std::sqrt(disc);
        lo = std::max(0.0, (b - root) / a);
        hi = std::min(1.0, (b + root) / a);
        if (lo > hi) return false;
    }
    const double dz = to.z - from.z;
    auto height = [&](double t) {
        // Rounding can bring a squared distance just below 0, and its root would be NaN.
        const double d2 = std::max(0.0, a * t * t - 2 * b * t + c);
        return from.z + dz * t + tool.HeightAt(std::min(std::sqrt(d2), r));
    };
    const double nearest = a < kTiny ? lo : std::clamp(b / a, lo, hi);
    if (std::abs(dz) < kTiny) {
        lowest = height(nearest);
        return true;
    }
    // Lowest tip Z in the range plus the profile at the closest approach: no t can give less, so a
    // cell already at or below it skips the search.
    const double bound = from.z + dz * (dz > 0 ? lo : hi) + (height(nearest) - from.z - dz * nearest);
    if (bound >= lowest) return false;
    lowest = convex_minimum(height, lo, hi, std::sqrt(a + dz * dz));
    return true;
}

// A stock of the same grid as `shape`, cut by the reference.
struct Stock {
    explicit Stock(const HeightField& shape)
        : corner(shape.Corner()),
          top(shape.Top()),
          cell(shape.Cell()),
          columns(shape.Columns()),
          rows(shape.Rows()),
          heights(shape.Heights()),
          colours(shape.Colours()) {}

    void Cut(const Point3& from, const Point3& to, const ToolProfile& tool, uint32_t colour) {
        if (heights.empty()) return;
        const double r = tool.Radius();
        const double lowestTip = std::min(from.z, to.z);
        if (lowestTip >= top) return;
        auto column = [&](double x) { return static_cast<int>(std::floor((x - corner.x) / cell)); };
        auto row = [&](double y) { return static_cast<int>(std::floor((y - corner.y) / cell)); };
        const int j0 = std::max(0, row(std::min(from.y, to.y) - r));
        const int j1 = std::min(rows - 1, row(std::max(from.y, to.y) + r));
        const float bottom = static_cast<float>(corner.z);
        for (int j = j0; j <= j1; ++j) {
            const double cy = corner.y + (j + 0.5) * cell;
            double xmin = 0, xmax = 0;
            if (!swept_span(from, to, r, cy, xmin, xmax)) continue;
            const int i0 = std::max(0, column(xmin));
            const int i1 = std::min(columns - 1, column(xmax));
            for (int i = i0; i <= i1; ++i) {
                const std::size_t at = static_cast<std::size_t>(j) * columns + i;
                float& h = heights[at];
                if (lowestTip >= h) continue;
                double lowest = h;
                if (!lowest_cut(corner.x + (i + 0.5) * cell, cy, from, to, tool, lowest) || lowest >= h) continue;
                // Never below the stock's bottom; a cell already there keeps its height but takes
                // the colour.
                h = std::max(static_cast<float>(lowest), bottom);
                colours[at] = colour;
            }
        }
    }

    Point3 corner;
    double top, cell;
    int columns, rows;
    std::vector<float> heights;
    std::vector<uint32_t> colours;
};

}  // namespace preview::reference
