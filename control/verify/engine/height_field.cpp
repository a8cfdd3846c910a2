#include "control/verify/engine/height_field.h"

#include <algorithm>
#include <cmath>

namespace preview {
namespace {

constexpr double kTiny = 1e-12;
constexpr int kSearchSteps = 40;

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

// Where the line at `y` crosses the area the tool's disc sweeps from `from`
// to `to` (a capsule, so one interval); false when it misses.
bool swept_span(const Point3& from, const Point3& to, double r, double y, double& xmin, double& xmax) {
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
            const double t = (y - from.y - side * ny) / vy;
            if (t >= 0 && t <= 1) {
                const double x = from.x + side * nx + t * vx;
                xmin = std::min(xmin, x), xmax = std::max(xmax, x);
            }
        }
    }
    return xmin <= xmax;
}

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
}

bool HeightField::LowestCut(double cx, double cy, const Point3& from, const Point3& to, const ToolProfile& tool,
                            double& lowest) {
    const double r = tool.Radius();
    const double wx = cx - from.x, wy = cy - from.y;
    const double vx = to.x - from.x, vy = to.y - from.y;
    const double a = vx * vx + vy * vy, b = wx * vx + wy * vy, c = wx * wx + wy * wy;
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
    const double dz = to.z - from.z;
    auto height = [&](double t) {
        const double d2 = std::max(0.0, a * t * t - 2 * b * t + c);
        return from.z + dz * t + tool.HeightAt(std::min(std::sqrt(d2), r));
    };
    const double nearest = a < kTiny ? lo : std::clamp(b / a, lo, hi);
    if (std::abs(dz) < kTiny) {
        // Level move: the lowest point is where the axis passes nearest.
        lowest = height(nearest);
        return true;
    }
    // No point of the move can cut below its lowest tip plus the tool's
    // rise at the nearest pass: most cells a short move covers were cut as
    // deep by the move before, and end here.
    const double bound = from.z + dz * (dz > 0 ? lo : hi) + (height(nearest) - from.z - dz * nearest);
    if (bound >= lowest) return false;
    lowest = convex_minimum(height, lo, hi, std::sqrt(a + dz * dz));
    return true;
}

void HeightField::Cut(const Point3& from, const Point3& to, const ToolProfile& tool, uint32_t colour) {
    if (heights_.empty()) return;
    const double r = tool.Radius();
    const double lowestTip = std::min(from.z, to.z);
    if (lowestTip >= top_) return;
    auto column = [&](double x) { return static_cast<int>(std::floor((x - corner_.x) / cell_)); };
    auto row = [&](double y) { return static_cast<int>(std::floor((y - corner_.y) / cell_)); };
    const int j0 = std::max(0, row(std::min(from.y, to.y) - r));
    const int j1 = std::min(rows_ - 1, row(std::max(from.y, to.y) + r));
    const float bottom = static_cast<float>(corner_.z);
    for (int j = j0; j <= j1; ++j) {
        const double cy = corner_.y + (j + 0.5) * cell_;
        double xmin = 0, xmax = 0;
        if (!swept_span(from, to, r, cy, xmin, xmax)) continue;
        const int i0 = std::max(0, column(xmin));
        const int i1 = std::min(columns_ - 1, column(xmax));
        for (int i = i0; i <= i1; ++i) {
            float& h = heights_[Index(i, j)];
            if (lowestTip >= h) continue;
            double lowest = h;
            if (!LowestCut(corner_.x + (i + 0.5) * cell_, cy, from, to, tool, lowest) || lowest >= h) continue;
            h = std::max(static_cast<float>(lowest), bottom);
            colours_[Index(i, j)] = colour;
        }
    }
}

}  // namespace preview
