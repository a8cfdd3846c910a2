#include "control/verify/ui/solid_picture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <system_error>
#include <thread>

namespace verify {
namespace {

constexpr double kDegree = M_PI / 180;
constexpr double kFill = 0.9;
constexpr double kWallShade = 0.55;

// Turn about Z by theta, then tilt about X by -phi (the centre-line view's
// rotation); larger depth is nearer the viewer.
struct Projection {
    double cosT, sinT, cosP, sinP;
    double cx, cy, cz;
    double scale = 1, midX = 0, midY = 0, width = 0, height = 0;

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
        sy = height / 2 - scale * (v - midY);
    }
};

Projection fit(const SolidPicture& p, int width, int height) {
    const double theta = (-p.firstAngle - 90) * kDegree, phi = p.secondAngle * kDegree;
    Projection pr{std::cos(theta), std::sin(theta), std::cos(phi), std::sin(phi), 0, 0, 0};
    const double lx = p.columns * p.cell, ly = p.rows * p.cell;
    pr.cx = p.originX + lx / 2, pr.cy = p.originY + ly / 2, pr.cz = (p.bottom + p.top) / 2;
    double umin = HUGE_VAL, umax = -HUGE_VAL, vmin = HUGE_VAL, vmax = -HUGE_VAL;
    for (int k = 0; k < 8; ++k) {
        double u = 0, v = 0, d = 0;
        pr.Rotate(p.originX + (k & 1 ? lx : 0), p.originY + (k & 2 ? ly : 0), k & 4 ? p.top : p.bottom, u, v, d);
        umin = std::min(umin, u), umax = std::max(umax, u), vmin = std::min(vmin, v), vmax = std::max(vmax, v);
    }
    pr.width = width, pr.height = height;
    pr.midX = (umin + umax) / 2, pr.midY = (vmin + vmax) / 2;
    pr.scale = kFill * std::min(width / std::max(umax - umin, 1e-9), height / std::max(vmax - vmin, 1e-9));
    return pr;
}

QRgb shaded(uint32_t colour, double shade) {
    auto c = [&](int shift) { return std::clamp(static_cast<int>(((colour >> shift) & 0xFF) * shade), 0, 255); };
    return qRgb(c(16), c(8), c(0));
}

// Pixels with a depth test: nearer wins. A canvas may be drawn on by
// several threads at once, each keeping to its own band of image rows.
class Canvas {
public:
    // `depth`: the depth buffer's memory, kept from one picture to the next.
    Canvas(QImage& image, std::vector<float>& depth)
        : bits_(image.bits()), stride_(image.bytesPerLine()), w_(image.width()), h_(image.height()), depth_(depth) {
        depth_.assign(static_cast<std::size_t>(w_) * h_, -std::numeric_limits<float>::infinity());
    }
    int Height() const { return h_; }
    // Within image rows `bandBegin` to before `bandEnd`.
    void Rect(int x0, int y0, int x1, int y1, double d0, double d1, QRgb colour, int bandBegin, int bandEnd) {
        if (y1 < y0) std::swap(y0, y1), std::swap(d0, d1);
        const int ya = std::max(bandBegin, y0), yb = std::min(bandEnd - 1, y1);
        const int xa = std::max(0, x0), xb = std::min(w_ - 1, x1);
        for (int y = ya; y <= yb; ++y) {
            const float d = static_cast<float>(y1 > y0 ? d0 + (d1 - d0) * (y - y0) / (y1 - y0) : d0);
            auto* line = reinterpret_cast<QRgb*>(bits_ + static_cast<std::ptrdiff_t>(y) * stride_);
            float* depth = depth_.data() + static_cast<std::size_t>(y) * w_;
            for (int x = xa; x <= xb; ++x) {
                if (d < depth[x]) continue;
                depth[x] = d;
                line[x] = colour;
            }
        }
    }

private:
    uchar* bits_;
    qsizetype stride_;
    int w_, h_;
    std::vector<float>& depth_;
};

// One cell as it is drawn: its top square and the step down to its lowest
// neighbour, worked out before any pixel is set.
struct CellLook {
    int px = 0, py = 0;
    double d = 0;
    QRgb top = 0;
    bool step = false;
    int stepEnd = 0;  // screen row of the step's foot
    double stepDepth = 0;
    QRgb side = 0;
};

// Runs part(k, count) for k below count, on as many threads; a big stock
// takes long to draw on one thread, and every part writes its own cells.
void in_parts(int count, const std::function<void(int, int)>& part) {
    std::vector<std::thread> helpers;
    for (int k = 1; k < count; ++k) {
        try {
            helpers.emplace_back(part, k, count);
        } catch (const std::system_error&) {
            part(k, count);  // no thread to be had: this one does it
        }
    }
    part(0, count);
    for (std::thread& t : helpers) t.join();
}

// What a picture needs besides the image, kept from one picture to the
// next by the thread that draws: a big stock's cells fill tens of
// megabytes, which would otherwise be mapped and cleared at every paint.
struct Scratch {
    std::vector<float> depth;
    std::vector<CellLook> looks;
    std::vector<std::vector<std::vector<uint32_t>>> reaching;  // [part][band]: cells
};

constexpr std::size_t kCellsPerThread = 40'000;
constexpr int kMaxThreads = 8;

int parts_for(std::size_t cells) {
    const int machine = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    return std::clamp(static_cast<int>(cells / kCellsPerThread), 1, std::min(machine, kMaxThreads));
}

}  // namespace

void SolidPicture::CopyFrom(const PreviewStock& s) {
    columns = s.columns, rows = s.rows;
    originX = s.originX, originY = s.originY, cell = s.cell;
    bottom = s.bottom, top = s.top;
    const std::size_t n = static_cast<std::size_t>(std::max(0, columns)) * std::max(0, rows);
    heights.assign(s.heights, s.heights + (s.heights ? n : 0));
    colours.assign(s.colours, s.colours + (s.colours ? n : 0));
    if (heights.size() != n || colours.size() != n) columns = rows = 0;
    firstAngle = s.firstAngle, secondAngle = s.secondAngle;
}

bool SolidPicture::SameGrid(const PreviewStock& s) const {
    return columns > 0 && rows > 0 && s.columns == columns && s.rows == rows && s.originX == originX &&
           s.originY == originY && s.cell == cell && s.bottom == bottom && s.top == top && s.heights && s.colours;
}

void SolidPicture::UpdateFrom(const PreviewStock& s) {
    const int first = std::max(0, s.changedFirstRow);
    const int end = std::min(rows, s.changedFirstRow + std::max(0, s.changedRowCount));
    if (!SameGrid(s)) {
        CopyFrom(s);
        return;
    }
    if (first < end) {
        const std::size_t from = static_cast<std::size_t>(first) * columns,
                          to = static_cast<std::size_t>(end) * columns;
        std::copy(s.heights + from, s.heights + to, heights.begin() + static_cast<std::ptrdiff_t>(from));
        std::copy(s.colours + from, s.colours + to, colours.begin() + static_cast<std::ptrdiff_t>(from));
    }
    firstAngle = s.firstAngle, secondAngle = s.secondAngle;
}

SolidSurface::SolidSurface() {
    surface_.user = this;
    surface_.present = &SolidSurface::Present;
}

void SolidSurface::Present(void* user, const PreviewStock* stock) {
    auto* self = static_cast<SolidSurface*>(user);
    std::lock_guard guard(self->lock_);
    self->picture_.UpdateFrom(*stock);
}

SolidPicture SolidSurface::Picture() const {
    std::lock_guard guard(lock_);
    return picture_;
}

void render_solid(const SolidPicture& p, QImage& image, QColor background) {
    image.fill(background);
    if (p.columns <= 0 || p.rows <= 0 || image.isNull()) return;
    if (image.format() != QImage::Format_RGB32) image = image.convertToFormat(QImage::Format_RGB32);
    const Projection pr = fit(p, image.width(), image.height());
    thread_local Scratch scratch;
    Canvas canvas(image, scratch.depth);
    const int half = std::max(0, static_cast<int>(std::ceil(pr.scale * p.cell / 2)));
    const double lx = -0.4, ly = -0.5, lz = 0.77;  // light from the front left, above
    auto h = [&](int i, int j) {
        if (i < 0 || j < 0 || i >= p.columns || j >= p.rows) return p.bottom;
        return static_cast<double>(p.heights[static_cast<std::size_t>(j) * p.columns + i]);
    };
    std::vector<CellLook>& looks = scratch.looks;
    looks.resize(static_cast<std::size_t>(p.columns) * p.rows);
    auto look = [&](int i, int j, CellLook& c) {
        const double x = p.originX + (i + 0.5) * p.cell, y = p.originY + (j + 0.5) * p.cell, z = h(i, j);
        const uint32_t colour = p.colours[static_cast<std::size_t>(j) * p.columns + i];
        const double gx = (h(std::min(i + 1, p.columns - 1), j) - h(std::max(i - 1, 0), j)) / (2 * p.cell);
        const double gy = (h(i, std::min(j + 1, p.rows - 1)) - h(i, std::max(j - 1, 0))) / (2 * p.cell);
        const double lambert = (-gx * lx - gy * ly + lz) / std::sqrt(gx * gx + gy * gy + 1);
        double sx = 0, sy = 0;
        pr.Screen(x, y, z, sx, sy, c.d);
        c.px = static_cast<int>(sx), c.py = static_cast<int>(sy);
        c.top = shaded(colour, 0.3 + 0.7 * std::max(0.0, lambert));
        // The step down to the lowest neighbour (or the stock's side).
        const double low = std::min({h(i - 1, j), h(i + 1, j), h(i, j - 1), h(i, j + 1)});
        c.step = low < z - 1e-9;
        if (!c.step) return;
        double bx = 0, by = 0;
        pr.Screen(x, y, low, bx, by, c.stepDepth);
        c.stepEnd = static_cast<int>(by);
        c.side = shaded(colour, kWallShade);
    };
    const int parts = parts_for(looks.size());
    const int width = image.width(), height = canvas.Height();
    // The image rows of each band, and for each part of the cells the
    // cells that reach each band, in their order.
    auto bandBegin = [&](int band) { return height * band / parts; };
    std::vector<int> bandOfRow(static_cast<std::size_t>(height));
    for (int band = 0; band < parts; ++band)
        for (int y = bandBegin(band); y < bandBegin(band + 1); ++y) bandOfRow[y] = band;
    auto& reaching = scratch.reaching;
    reaching.resize(parts);
    for (auto& bands : reaching) {
        bands.resize(parts);
        for (auto& cells : bands) cells.clear();
    }
    in_parts(parts, [&](int k, int count) {
        for (int j = p.rows * k / count; j < p.rows * (k + 1) / count; ++j)
            for (int i = 0; i < p.columns; ++i) {
                const std::size_t at = static_cast<std::size_t>(j) * p.columns + i;
                CellLook& c = looks[at];
                look(i, j, c);
                const int top = c.step ? std::min(c.py - half, c.stepEnd) : c.py - half;
                const int foot = c.step ? std::max(c.py + half, c.stepEnd) : c.py + half;
                if (foot < 0 || top >= height || c.px + half < 0 || c.px - half >= width) continue;
                const int first = bandOfRow[std::max(top, 0)], last = bandOfRow[std::min(foot, height - 1)];
                for (int band = first; band <= last; ++band) reaching[k][band].push_back(static_cast<uint32_t>(at));
            }
    });
    // Every band of the image takes its cells in the same order, so each
    // pixel ends as it would on one thread.
    in_parts(parts, [&](int band, int) {
        const int begin = bandBegin(band), end = bandBegin(band + 1);
        for (int k = 0; k < parts; ++k)
            for (const uint32_t at : reaching[k][band]) {
                const CellLook& c = looks[at];
                canvas.Rect(c.px - half, c.py - half, c.px + half, c.py + half, c.d, c.d, c.top, begin, end);
                if (c.step)
                    canvas.Rect(c.px - half, c.py, c.px + half, c.stepEnd, c.d, c.stepDepth, c.side, begin, end);
            }
    });
}

}  // namespace verify
