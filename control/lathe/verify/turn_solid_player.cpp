/*
 * Paints a turning run into picture_ by moving the tool outline pixel by pixel and filling what it
 * covers, and its mirror image across the centre line, with the background colour. Open comes
 * first, since it makes the viewport, the picture and the start position. Tool turns an outline
 * into pixel runs once per number. Arc splits a curve into chords for Move, Move walks a line, and
 * StepTo decides at each pixel whether the tool is displayed or only cuts. The position, the
 * current outline and the place of the last cut carry over between calls.
 */
#include "control/lathe/verify/turn_solid_player.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

#include "control/kernel/core/geometry.h"

namespace lathe_verify {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = 0.0174532925199433;
constexpr int kZeroMarkerSize = 14;
const QColor kChuckGrey(0x80, 0x80, 0x80);

// Brings an angle into 0 up to but not including a full turn, so that -90 degrees becomes 270 and
// two angles can be compared directly.
double full_turn(double angle) {
    while (angle < 0) angle += 2 * kPi;
    while (angle >= 2 * kPi) angle -= 2 * kPi;
    return angle;
}

// The program-zero marker: a circle in quarters, black and white, on pure
// blue, which stays transparent.
const QImage& zero_marker() {
    static const QImage marker = [] {
        QImage image(kZeroMarkerSize, kZeroMarkerSize, QImage::Format_RGB32);
        image.fill(QColor(0, 0, 255));
        QPainter p(&image);
        // Smoothed edges would mix with the blue, and those pixels would no longer match the
        // transparent colour.
        p.setRenderHint(QPainter::Antialiasing, false);
        const QRect circle(1, 1, kZeroMarkerSize - 3, kZeroMarkerSize - 3);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(circle);
        p.setBrush(Qt::black);
        // Qt counts pie angles in sixteenths of a degree: these are the opposite quarters 0 to 90
        // and 180 to 270.
        p.drawPie(circle, 0, 90 * 16);
        p.drawPie(circle, 180 * 16, 90 * 16);
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(circle);
        return image;
    }();
    return marker;
}

QPolygon translated(const QPolygon& outline, QPoint at) { return outline.translated(at); }

// The pixels a polygon drawn with a width-0 pen and a brush covers, as runs
// per row: what painting it would change.
template <class Run>
std::vector<Run> runs_of(const QPolygon& polygon, QRect* bounds) {
    // The margin leaves room for the pen line on the polygon's edge.
    const QRect box = polygon.boundingRect().adjusted(-1, -1, 2, 2);
    QImage mask(box.size(), QImage::Format_RGB32);
    mask.fill(Qt::white);
    {
        // The painter has its own block so that it has finished before the mask is read.
        QPainter painter(&mask);
        painter.setPen(QPen(Qt::black, 0));
        painter.setBrush(Qt::black);
        painter.drawPolygon(polygon.translated(-box.topLeft()));
    }
    std::vector<Run> runs;
    *bounds = QRect();
    for (int y = 0; y < mask.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        for (int x = 0; x < mask.width();) {
            if (qRed(row[x]) != 0) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < mask.width() && qRed(row[x]) == 0) ++x;
            // Adding the box corner turns mask columns back into offsets from the tool point: with
            // box.left() at -3, columns 2 to 5 become -1 to 2.
            runs.push_back({y + box.top(), start + box.left(), x - 1 + box.left()});
            *bounds |= QRect(QPoint(start + box.left(), y + box.top()), QPoint(x - 1 + box.left(), y + box.top()));
        }
    }
    return runs;
}

// The runs of the pixels q of `runs` whose neighbour q + d lies outside
// them: what a footprint moved by d adds to the one before (pixel p + q
// is new when p - d + q' = p + q has no q' in the runs, q' = q + d).
template <class Run>
std::vector<Run> leading_edge(const std::vector<Run>& runs, const QRect& bounds, int dx, int dy) {
    if (bounds.isNull()) return {};
    // One extra pixel on each side keeps the neighbour lookups inside the grid, which holds only
    // for dx and dy from -1 to 1.
    const QRect grid = bounds.adjusted(-1, -1, 1, 1);
    std::vector<char> inside(static_cast<std::size_t>(grid.width()) * grid.height(), 0);
    auto at = [&](int x, int y) -> char& {
        return inside[static_cast<std::size_t>(y - grid.top()) * grid.width() + (x - grid.left())];
    };
    for (const Run& run : runs)
        for (int x = run.x0; x <= run.x1; ++x) at(x, run.y) = 1;
    std::vector<Run> edge;
    for (const Run& run : runs) {
        // Offsets reach left of the tool point too, so no x value can mark "no run yet".
        std::optional<int> start;
        // The loop runs one pixel past the end so that a run still open there is closed. For a
        // single row 0 to 4 and dx = 1, only 4 has its neighbour outside, so the edge is 4 to 4.
        for (int x = run.x0; x <= run.x1 + 1; ++x) {
            const bool added = x <= run.x1 && !at(x + dx, run.y + dy);
            if (added && !start) start = x;
            if (!added && start) {
                edge.push_back({run.y, *start, x - 1});
                start.reset();
            }
        }
    }
    return edge;
}

// One edge for each of the eight neighbouring steps, at index (dy + 1) * 3 + dx + 1: a step right
// is entry 5. Entry 4, no movement, stays empty.
template <class Run>
std::array<std::vector<Run>, 9> step_runs(const std::vector<Run>& runs, const QRect& bounds) {
    std::array<std::vector<Run>, 9> steps;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (dx || dy) steps[(dy + 1) * 3 + dx + 1] = leading_edge(runs, bounds, dx, dy);
    return steps;
}

}  // namespace

QColor colour_of(ColourRef ref) { return QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF); }

// The diameter is centred on origin[1]: origin 0, 0 with length 2 and diameter 1 spans 0 to 2 and
// -0.5 to 0.5. The outer box reaches further left by the jaw length.
void CDBStock::Set(const double origin[2], double length, double diameter) {
    stock = {origin[0], origin[1] - diameter / 2, origin[0] + length, origin[1] + diameter / 2};
    outer = stock;
    outer.min_x -= kJawLength;
    centreX = origin[1];
}

// The last six points mirror the first six about the centre line in reverse order, so both halves
// must be changed together.
std::array<std::pair<double, double>, 12> CDBStock::ChuckOutline() const {
    const double z0 = stock.min_x, x0 = centreX, r = (stock.max_y - stock.min_y) / 2;
    const double w = kJawLength, h = kChuckHeight;
    return {{{z0 - w, x0 - r},
             {z0, x0 - r},
             {z0, x0 - r - 0.5},
             {z0 - 1, x0 - r - 0.5},
             {z0 - 1, x0 - h / 2},
             {z0 - 3, x0 - h / 2},
             {z0 - 3, x0 + h / 2},
             {z0 - 1, x0 + h / 2},
             {z0 - 1, x0 + r + 0.5},
             {z0, x0 + r + 0.5},
             {z0, x0 + r},
             {z0 - w, x0 + r}}};
}

// The pause is a replaceable function, and Show skips it when it is empty.
CTurnSolidPlayer::CTurnSolidPlayer()
    : pause([](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }) {}

CTurnSolidPlayer::~CTurnSolidPlayer() = default;

void CTurnSolidPlayer::RecomputeSpeed() {
    const SpeedStep step = speed_step(setup_.updateSpeed);
    setup_.stepsPerShow = step.steps;
    setup_.pauseMs = step.pauseMs;
}

// At full speed nothing changes and the result is 0. The countdown already running is left alone,
// so a new step count applies from its next reload.
int CTurnSolidPlayer::Faster(int steps) {
    if (setup_.updateSpeed >= 100) return 0;
    setup_.updateSpeed = static_cast<uint16_t>(speed_after(setup_.updateSpeed, steps));
    RecomputeSpeed();
    return 1;
}

int CTurnSolidPlayer::Slower(int steps) {
    if (setup_.updateSpeed == 0) return 0;
    setup_.updateSpeed = static_cast<uint16_t>(speed_after(setup_.updateSpeed, -steps));
    RecomputeSpeed();
    return 1;
}

int CTurnSolidPlayer::Open(verify::PlayerWindow* window) {
    window_ = window;
    const int width = window ? window->ClientWidth() : 0;
    const int height = window ? window->ClientHeight() : 0;
    if (!viewport_) viewport_ = std::make_unique<CTurnViewport>();
    const Box world{setup_.viewMin[0], setup_.viewMin[1], setup_.viewMax[0], setup_.viewMax[1]};
    if (!viewport_->Attach(width, height, world)) return 0;
    // This flips the second axis, and must come before the first WorldToPixel below, because the
    // origin, the stock and the tool position all have to use the same mapping.
    if (setup_.toolAboveStock) viewport_->Compose(1, 0, 0, 0, -1, 0);
    RecomputeSpeed();
    displayOff_.store(false);
    // Cached outlines are in pixels of the former view, so they cannot outlive it. current_ points
    // into this cache and is cleared with it.
    outlines_.clear();
    current_ = nullptr;
    cutAt_.reset();
    origin_ = viewport_->WorldToPixel(0, 0);
    stock_.Set(setup_.stockOrigin, setup_.stockDims[0], setup_.stockDims[1]);
    // At least one pixel each way, since an image with a zero side would be null.
    picture_ = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    if (picture_.isNull()) return 0;
    picture_.fill(colour_of(turn_colours().background));
    {
        QPainter painter(&picture_);
        DrawStock(painter);
    }
    toolShown_ = false;
    countdown_ = setup_.stepsPerShow;
    pending_ = QRect();
    world_[0] = setup_.initToolPos[0];
    // The second set-up value changes sign: the default 2.1, 0.6 starts the tool at world 2.1,
    // -0.6.
    world_[1] = -setup_.initToolPos[1];
    pixel_ = viewport_->WorldToPixel(world_[0], world_[1]);
    if (window_) window_->Invalidate(0, 0, picture_.width(), picture_.height());
    return 1;
}

void CTurnSolidPlayer::Resize(int width, int height) {
    if (!viewport_) return;
    const Box world = viewport_->WorldBox();
    viewport_->SetDeviceSizeAndWindow(width, height, world);
}

void CTurnSolidPlayer::DrawStock(QPainter& painter) {
    const CTurnViewport& vp = *viewport_;
    const auto polygon_of = [&vp](const Box& b) {
        QPolygon poly;
        poly << vp.WorldToPixel(b.min_x, b.min_y) << vp.WorldToPixel(b.max_x, b.min_y)
             << vp.WorldToPixel(b.max_x, b.max_y) << vp.WorldToPixel(b.min_x, b.max_y);
        return poly;
    };
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(colour_of(turn_colours().stock));
    painter.drawPolygon(polygon_of(stock_.stock));
    // Leaving here also omits the centre line and the zero marker, not just the chuck.
    if (!setup_.showChuck) return;
    QPen dotted(colour_of(255), 0, Qt::DotLine);
    painter.setPen(dotted);
    painter.drawLine(vp.WorldToPixel(stock_.stock.min_x, stock_.centreX),
                     vp.WorldToPixel(stock_.stock.max_x, stock_.centreX));
    const QColor held = turnkit::palette_colour(4);
    painter.setPen(QPen(held, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(polygon_of(stock_.outer));
    // The gripped length of stock, from the end of the jaws to the stock's left end. The chuck is
    // painted after it and so covers it where they overlap.
    const Box gripped{stock_.outer.min_x, stock_.stock.min_y, stock_.stock.min_x, stock_.stock.max_y};
    painter.setBrush(held);
    painter.drawPolygon(polygon_of(gripped));
    QPolygon chuck;
    for (const auto& [z, x] : stock_.ChuckOutline()) chuck << vp.WorldToPixel(z, x);
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(kChuckGrey);
    painter.drawPolygon(chuck);
    DrawZeroMarker(painter);
}

void CTurnSolidPlayer::DrawZeroMarker(QPainter& painter) {
    const QImage& marker = zero_marker();
    const QPoint centre = viewport_->WorldToPixel(0, 0);
    const QRect at(centre.x() - marker.width() / 2, centre.y() - marker.height() / 2, marker.width(), marker.height());
    if (!at.intersects(picture_.rect())) return;
    const QRgb transparent = qRgb(0, 0, 255);
    for (int y = 0; y < marker.height(); ++y)
        for (int x = 0; x < marker.width(); ++x) {
            const QRgb pixel = marker.pixel(x, y);
            if ((pixel & 0xFFFFFF) != (transparent & 0xFFFFFF)) {
                painter.setPen(QColor(pixel));
                painter.drawPoint(at.left() + x, at.top() + y);
            }
        }
}

// Showing paints the tool in its colour; not showing cuts its footprint out of the picture.
// Without an outline neither happens.
void CTurnSolidPlayer::DrawTool(bool shown) {
    if (!current_ || picture_.isNull()) {
        toolShown_ = false;
        return;
    }
    if (!shown) {
        CutHere();
        toolShown_ = false;
        return;
    }
    cutAt_.reset();  // the tool's colour covers what was cut
    QPainter painter(&picture_);
    const QPolygon here = translated(current_->outline, pixel_);
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(colour_of(turn_colours().tool));
    painter.drawPolygon(here);
    // pending_ collects the areas changed since the last display, so a single Invalidate covers
    // the cuts of all the steps between.
    pending_ |= here.boundingRect().adjusted(0, 0, 1, 1);
    // QRect::right() is the last pixel inside, so 1 is added to give the edge beyond it.
    if (window_) window_->Invalidate(pending_.left(), pending_.top(), pending_.right() + 1, pending_.bottom() + 1);
    pending_ = QRect();
    toolShown_ = true;
}

void CTurnSolidPlayer::CutHere() {
    // Reflection in the row of world zero: with the origin at row 100, a tool at row 130 has its
    // mirror at row 70.
    const QPoint mirror(pixel_.x(), 2 * origin_.y() - pixel_.y());
    if (cutAt_ && incrementalCuts_) {
        const int dx = pixel_.x() - cutAt_->x(), dy = pixel_.y() - cutAt_->y();
        // After a step of at most one pixel only the leading edge is new. This relies on the
        // previous footprint still being cleared, which is why showing a tool or changing it
        // resets cutAt_.
        if (std::abs(dx) <= 1 && std::abs(dy) <= 1) {
            if (dx || dy) {
                Cut(current_->stepRuns[(dy + 1) * 3 + dx + 1], current_->bounds, pixel_);
                // The mirror image moves the opposite way vertically: for dx = 1 and dy = 1 the
                // tool uses entry 8 and the mirror entry 2.
                Cut(current_->mirroredStepRuns[(-dy + 1) * 3 + dx + 1], current_->mirroredBounds, mirror);
            }
            cutAt_ = pixel_;
            return;
        }
    }
    // The first cut, a cut after the tool was displayed and a longer jump all need the whole
    // footprint.
    Cut(current_->runs, current_->bounds, pixel_);
    Cut(current_->mirroredRuns, current_->mirroredBounds, mirror);
    cutAt_ = pixel_;
}

void CTurnSolidPlayer::Cut(const std::vector<Run>& runs, const QRect& bounds, QPoint at) {
    const QRgb background = colour_of(turn_colours().background).rgb();
    const int width = picture_.width(), height = picture_.height();
    const qsizetype stride = picture_.bytesPerLine();
    uchar* bits = picture_.bits();  // once: it copies a picture the window still shows
    for (const Run& run : runs) {
        const int y = run.y + at.y();
        if (y < 0 || y >= height) continue;
        // Runs are clipped to the picture, since the tool may stand partly or wholly outside it.
        const int x0 = std::max(run.x0 + at.x(), 0), x1 = std::min(run.x1 + at.x(), width - 1);
        if (x0 > x1) continue;
        auto* row = reinterpret_cast<QRgb*>(bits + y * stride);
        std::fill(row + x0, row + x1 + 1, background);
    }
    // The bounds are those of the whole footprint even when only an edge was cut, so the area to
    // repaint may be larger than what changed.
    if (!bounds.isNull()) pending_ |= bounds.translated(at).adjusted(0, 0, 1, 1);
}

// Call this before pixel_ or current_ changes: the cut is made at the old place with the old
// outline.
void CTurnSolidPlayer::EraseShownTool() {
    if (toolShown_) DrawTool(false);
}

void CTurnSolidPlayer::Show() {
    DrawTool(true);
    if (setup_.pauseMs > 0 && pause) pause(setup_.pauseMs);
    countdown_ = setup_.stepsPerShow;
}

void CTurnSolidPlayer::StepTo(QPoint pixel, bool last, bool arcPoint) {
    EraseShownTool();
    pixel_ = pixel;
    ++pixelSteps_;
    if (last) {
        // Chord ends within an arc are not displayed for being last, or each degree would show the
        // tool and pause. Other moves end with the tool shown unless the display is off.
        if (arcPoint || displayOff_.load()) {
            DrawTool(false);
            if (displayOff_.load()) countdown_ = setup_.stepsPerShow;
        } else {
            Show();
        }
        return;
    }
    // With stepsPerShow at 5, four steps only cut and the fifth shows the tool and reloads the
    // count.
    if (--countdown_ > 0) {
        DrawTool(false);
    } else if (displayOff_.load()) {
        DrawTool(false);
        countdown_ = setup_.stepsPerShow;
    } else {
        Show();
    }
}

int CTurnSolidPlayer::Move(const double position[4], bool arcPoint) {
    if (!viewport_) return 0;
    const QPoint target = viewport_->WorldToPixel(position[0], position[1]);
    const int dx = target.x() - pixel_.x(), dy = target.y() - pixel_.y();
    // Dividing by the longer axis keeps each step within one pixel both ways, as the edge cuts
    // need. From 10, 10 by 4, 2 the tool passes 11, 10, then 12, 11 and 13, 11.
    const int e = std::max(std::abs(dx), std::abs(dy));
    // The world point follows even a move too short to paint: an arc's centre is relative to it.
    world_[0] = position[0];
    world_[1] = position[1];
    if (e == 0) return 1;
    double ax = pixel_.x(), ay = pixel_.y();
    const double ix = static_cast<double>(dx) / e, iy = static_cast<double>(dy) / e;
    for (int k = 1; k < e; ++k) {
        ax += ix;
        ay += iy;
        const QPoint p(static_cast<int>(ax), static_cast<int>(ay));
        if (p != pixel_) StepTo(p, false, arcPoint);
    }
    // The last step takes the target itself, so rounding in the sums does not carry over to the
    // next move.
    if (pixel_ != target) StepTo(target, true, arcPoint);
    return 1;
}

// Jumps to the target without cutting the pixels between. A tool displayed at the old place is cut
// out there first.
int CTurnSolidPlayer::MoveTo(const double position[4], uint8_t) {
    if (!viewport_) return 0;
    const QPoint target = viewport_->WorldToPixel(position[0], position[1]);
    if (target != pixel_) {
        EraseShownTool();
        pixel_ = target;
        DrawTool(true);
    }
    world_[0] = position[0];
    world_[1] = position[1];
    return 1;
}

int CTurnSolidPlayer::Arc(const double end[4], const double centre[4], uint8_t, int, bool clockwise) {
    // The centre is given relative to the start point, so the arc depends on world_ holding the
    // end of the previous move.
    const double cx = world_[0] + centre[0], cy = world_[1] + centre[1];
    const double a0 = full_turn(std::atan2(-centre[1], -centre[0]));
    const double a1 = full_turn(std::atan2(end[1] - cy, end[0] - cx));
    double d = a1 - a0;
    // Equal start and end angles mean a full circle, not an empty arc.
    if (std::fabs(d) <= geo_tolerance()) {
        d = clockwise ? 2 * kPi : -2 * kPi;
    } else if (clockwise) {
        if (d < 0) d += 2 * kPi;
    } else {
        // From here only the size of d matters, as step carries the direction. From 0 to 90
        // degrees the sweep is 90 when clockwise is set and 270 otherwise.
        d = a1 > a0 ? 2 * kPi - d : -d;
    }
    const double step = clockwise ? kDegree : -kDegree;
    // A sweep of a whole number of degrees is not one step more.
    const int n = static_cast<int>(std::ceil(std::fabs(d) / kDegree - 1e-9));
    lastArcSegments_ = n;
    double vx = -centre[0], vy = -centre[1];
    // One sine and cosine serve the whole arc, because each point is the one before turned by a
    // degree.
    const double c = std::cos(step), s = std::sin(step);
    for (int i = 1; i < n; ++i) {
        // vy needs the old vx, so the new one waits in rx.
        const double rx = vx * c - vy * s;
        vy = vx * s + vy * c;
        vx = rx;
        const double point[4] = {cx + vx, cy + vy, 0, 0};
        Move(point, true);
    }
    // The last chord goes to the given end instead of a turned point, so the error of repeated
    // turning does not remain. Passing false lets the tool be shown there.
    return Move(end, false);
}

int CTurnSolidPlayer::Tool(int number, int count, const double* points, int32_t) {
    if (!viewport_) return 0;
    auto it = outlines_.find(number);
    // The first outline for a number is kept until Open clears the cache; points given later for
    // the same number are ignored.
    if (it == outlines_.end() && points && count > 0) {
        PixelOutline entry;
        const QPoint zero = viewport_->WorldToPixel(0, 0);
        for (int i = 0; i < count; ++i) {
            // Points are stored as offsets from the pixel of world zero, so adding the tool's
            // pixel places the outline anywhere.
            const QPoint p = viewport_->WorldToPixel(points[2 * i], points[2 * i + 1]) - zero;
            entry.outline << p;
            entry.mirrored << QPoint(p.x(), -p.y());
        }
        entry.runs = runs_of<Run>(entry.outline, &entry.bounds);
        entry.mirroredRuns = runs_of<Run>(entry.mirrored, &entry.mirroredBounds);
        entry.stepRuns = step_runs(entry.runs, entry.bounds);
        entry.mirroredStepRuns = step_runs(entry.mirroredRuns, entry.mirroredBounds);
        it = outlines_.emplace(number, std::move(entry)).first;
    }
    EraseShownTool();
    current_ = it == outlines_.end() ? nullptr : &it->second;
    // The last cut was made with another shape, so the next one must be complete.
    cutAt_.reset();
    DrawTool(true);
    return 1;
}

void CTurnSolidPlayer::Draw(QPainter& painter, const QRect& clip) const {
    if (picture_.isNull()) return;
    const QRect client = window_ ? QRect(0, 0, window_->ClientWidth(), window_->ClientHeight()) : picture_.rect();
    // A window of the picture's size gets a direct copy of the clip area; for another size the
    // whole picture is stretched to fit.
    if (client.size() == picture_.size()) {
        painter.drawImage(clip, picture_, clip);
        return;
    }
    painter.fillRect(clip, colour_of(turn_colours().background));
    painter.drawImage(client, picture_);
}

}  // namespace lathe_verify
