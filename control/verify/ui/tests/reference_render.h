/*
 * Draws a grid of heights as overlapping screen squares, cell by cell, row after row. fit()
 * chooses one projection for the whole stock; each cell's centre goes through it, its top is
 * shaded by the local slope, and a wall is added where a neighbour is lower. Canvas settles
 * overlaps by depth, and at equal depth the later rectangle wins, so the order of cells is part of
 * the result. The arithmetic has to stay in step with solid_picture.cpp, roundings included, or
 * the two pictures stop matching.
 */
#pragma once
// The solid picture's drawing as it was first written, on one thread: the
// yardstick the threaded drawing must match pixel for pixel.

#include <QImage>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "control/verify/ui/solid_picture.h"

namespace verify::reference {

constexpr double kDegree = M_PI / 180;
constexpr double kFill = 0.9;
constexpr double kWallShade = 0.55;

// Turn about Z by theta, then tilt about X by -phi (the centre-line view's
// rotation); larger depth is nearer the viewer.
struct Projection {
    // fit() fills these and the centre below by position, so their order must not change.
    double cosT, sinT, cosP, sinP;
    double cx, cy, cz;
    double scale = 1, midX = 0, midY = 0, width = 0, height = 0;

    // With firstAngle 0, theta is -90 degrees, so x1 = dy and y1 = -dx. At secondAngle 0 depth is
    // then dz, a view from straight above; at 90 it is dx, a view from the side.
    void Rotate(double x, double y, double z, double& u, double& v, double& depth) const {
        const double dx = x - cx, dy = y - cy, dz = z - cz;
        const double x1 = dx * cosT - dy * sinT, y1 = dx * sinT + dy * cosT;
        u = x1;
        v = y1 * cosP + dz * sinP;
        depth = -y1 * sinP + dz * cosP;
    }
    void Screen(double x, double y, double z, double& sx, double& sy, double& depth) const {
        double u = 0, v = 0;
        Rotate(x, y, z, u, v, depth);
        sx = width / 2 + scale * (u - midX);
        // Subtracted because image rows count downwards while v grows upwards.
        sy = height / 2 - scale * (v - midY);
    }
};

inline Projection fit(const SolidPicture& p, int width, int height) {
    const double theta = (-p.firstAngle - 90) * kDegree, phi = p.secondAngle * kDegree;
    Projection pr{std::cos(theta), std::sin(theta), std::cos(phi), std::sin(phi), 0, 0, 0};
    const double lx = p.columns * p.cell, ly = p.rows * p.cell;
    pr.cx = p.originX + lx / 2, pr.cy = p.originY + ly / 2, pr.cz = (p.bottom + p.top) / 2;
    double umin = HUGE_VAL, umax = -HUGE_VAL, vmin = HUGE_VAL, vmax = -HUGE_VAL;
    // The bits of k pick a corner of the stock's box: k = 5 is far x, near y, top. Rotate() needs
    // only the angles and the centre, so it can run before the scale is known.
    for (int k = 0; k < 8; ++k) {
        double u = 0, v = 0, d = 0;
        pr.Rotate(p.originX + (k & 1 ? lx : 0), p.originY + (k & 2 ? ly : 0), k & 4 ? p.top : p.bottom, u, v, d);
        umin = std::min(umin, u), umax = std::max(umax, u), vmin = std::min(vmin, v), vmax = std::max(vmax, v);
    }
    pr.width = width, pr.height = height;
    pr.midX = (umin + umax) / 2, pr.midY = (vmin + vmax) / 2;
    // A box 4 wide and 2 high on 800 by 600 gives 0.9 * min(200, 300) = 180. The floor of 1e-9
    // avoids dividing by zero when the box has no extent on screen.
    pr.scale = kFill * std::min(width / std::max(umax - umin, 1e-9), height / std::max(vmax - vmin, 1e-9));
    return pr;
}

inline QRgb shaded(uint32_t colour, double shade) {
    // Red is in bits 16 to 23 here; a channel of 200 at shade 0.55 is cut to 110.
    auto c = [&](int shift) { return std::clamp(static_cast<int>(((colour >> shift) & 0xFF) * shade), 0, 255); };
    return qRgb(c(16), c(8), c(0));
}

// Pixels with a depth test: nearer wins.
class Canvas {
public:
    explicit Canvas(QImage& image)
        : image_(image),
          w_(image.width()),
          h_(image.height()),
          depth_(static_cast<std::size_t>(w_) * h_, -std::numeric_limits<float>::infinity()) {}
    // The corners are inclusive and may lie outside the image. d0 belongs to y0 and d1 to y1, so
    // they swap together, and depth is interpolated from the unclipped ends: rows -10 to 10 are
    // halfway at row 0.
    void Rect(int x0, int y0, int x1, int y1, double d0, double d1, QRgb colour) {
        if (y1 < y0) std::swap(y0, y1), std::swap(d0, d1);
        const int ya = std::max(0, y0), yb = std::min(h_ - 1, y1);
        const int xa = std::max(0, x0), xb = std::min(w_ - 1, x1);
        for (int y = ya; y <= yb; ++y) {
            const float d = static_cast<float>(y1 > y0 ? d0 + (d1 - d0) * (y - y0) / (y1 - y0) : d0);
            auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
            for (int x = xa; x <= xb; ++x) {
                float& at = depth_[static_cast<std::size_t>(y) * w_ + x];
                if (d < at) continue;
                at = d;
                line[x] = colour;
            }
        }
    }

private:
    QImage& image_;
    int w_, h_;
    std::vector<float> depth_;
};

inline void render_solid(const SolidPicture& p, QImage& image, QColor background) {
    image.fill(background);
    if (p.columns <= 0 || p.rows <= 0 || image.isNull()) return;
    // Canvas writes each row as 32-bit QRgb values, so another format must be converted first.
    if (image.format() != QImage::Format_RGB32) image = image.convertToFormat(QImage::Format_RGB32);
    const Projection pr = fit(p, image.width(), image.height());
    Canvas canvas(image);
    // Rounded up so that neighbouring squares overlap instead of leaving gaps: scale 180 and cell
    // 0.01 give 0.9, hence 1, a square 3 pixels wide.
    const int half = std::max(0, static_cast<int>(std::ceil(pr.scale * p.cell / 2)));
    const double lx = -0.4, ly = -0.5, lz = 0.77;  // light from the front left, above
    auto h = [&](int i, int j) {
        // Outside the grid the height is the stock's bottom, which gives raised edge cells their
        // outer wall.
        if (i < 0 || j < 0 || i >= p.columns || j >= p.rows) return p.bottom;
        return static_cast<double>(p.heights[static_cast<std::size_t>(j) * p.columns + i]);
    };
    for (int j = 0; j < p.rows; ++j) {
        const double y = p.originY + (j + 0.5) * p.cell;
        for (int i = 0; i < p.columns; ++i) {
            const double x = p.originX + (i + 0.5) * p.cell, z = h(i, j);
            const uint32_t colour = p.colours[static_cast<std::size_t>(j) * p.columns + i];
            // The indices are clamped to the grid, so the drop at the stock's edge does not count
            // as a slope. A level cell has lambert 0.77 and shade 0.839.
            const double gx = (h(std::min(i + 1, p.columns - 1), j) - h(std::max(i - 1, 0), j)) / (2 * p.cell);
            const double gy = (h(i, std::min(j + 1, p.rows - 1)) - h(i, std::max(j - 1, 0))) / (2 * p.cell);
            const double lambert = (-gx * lx - gy * ly + lz) / std::sqrt(gx * gx + gy * gy + 1);
            double sx = 0, sy = 0, d = 0;
            pr.Screen(x, y, z, sx, sy, d);
            const int px = static_cast<int>(sx), py = static_cast<int>(sy);
            canvas.Rect(px - half, py - half, px + half, py + half, d, d,
                        shaded(colour, 0.3 + 0.7 * std::max(0.0, lambert)));
            // The step down to the lowest neighbour (or the stock's side).
            const double low = std::min({h(i - 1, j), h(i + 1, j), h(i, j - 1), h(i, j + 1)});
            // The margin keeps rounding noise from producing walls.
            if (low < z - 1e-9) {
                double bx = 0, by = 0, bd = 0;
                pr.Screen(x, y, low, bx, by, bd);
                // x and y are unchanged, so the wall's foot lies in the same column as the top and
                // only its row and depth differ.
                canvas.Rect(px - half, py, px + half, static_cast<int>(by), d, bd, shaded(colour, kWallShade));
            }
        }
    }
}

}  // namespace verify::reference
