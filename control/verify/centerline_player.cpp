/*
 * Turns feeds, rapids and arcs into pixel lines that a view can fetch from another thread. Open
 * fixes the projection from settings_, empties the list and draws the stock box, so the settings
 * have to be in place before it. Each later move goes through Line, which joins the marker's tip
 * pixel to the projected target and then moves the marker there; arcs are first cut into chords.
 * The line list, marker and colours are shared under lock_, and Snapshot copies them out in one
 * piece.
 */
#include "control/verify/centerline_player.h"

#include <algorithm>
#include <cmath>

namespace verify {
namespace {

constexpr double kWholeTurn = 6.283185307179586;
constexpr double kFullCircle = 1e-6;

double normalised(double angle) {
    while (angle < 0) angle += kWholeTurn;
    while (angle >= kWholeTurn) angle -= kWholeTurn;
    return angle;
}

// The plane's drawing axes: XY gives X, Y; ZX gives Z, X; YZ gives Y, Z.
void arc_axes(int plane, int& a, int& b) {
    static const int kAxes[3][2] = {{0, 1}, {2, 0}, {1, 2}};
    const int p = plane >= 0 && plane < 3 ? plane : 0;
    a = kAxes[p][0];
    b = kAxes[p][1];
}

// Takes angles already in [0, whole turn) and returns the signed turn, positive for
// counter-clockwise. From 350 to 10 degrees counter-clockwise the difference is -340, so a turn is
// added and 20 results; from 10 to 350 clockwise it gives -(360 - 340) = -20. Equal angles mean a
// full circle, not an empty move.
double arc_sweep(double start, double end, bool ccw) {
    const double sweep = end - start;
    if (std::fabs(sweep) <= kFullCircle) return ccw ? kWholeTurn : -kWholeTurn;
    if (!ccw) return end > start ? -(kWholeTurn - sweep) : sweep;
    return end < start ? sweep + kWholeTurn : sweep;
}

}  // namespace

void CCenterLinePlayer::CopySetup(const VerifySettings& settings) {
    CVerifyPlayer::CopySetup(settings);
    for (int i = 0; i < 3; ++i) currentPosition[i] = settings.initialToolPos[i];
}

// Affects only what comes later: showRapid is read when the next rapid arrives and showTool when
// the marker is next placed. Lines already listed stay until Open.
void CCenterLinePlayer::SetCLineSetup(const VerifySetupCLine& setup) {
    std::lock_guard guard(lock_);
    setup_ = setup;
    changed_ = true;
}

int CCenterLinePlayer::Open(PlayerWindow* window) {
    CVerifyPlayer::Open(window);
    {
        std::lock_guard guard(lock_);
        transform_ = ViewTransform::FromSettings(settings_);
        lines_.clear();
        marker_ = Marker{};
        // Indices a reader kept from the old list no longer hold; the new number makes Snapshot
        // start again from 0.
        ++generation_;
        // No window at all still allows drawing, so the list can be made without one; a window
        // with an empty client area does not.
        canDraw_ = !window || (window->ClientWidth() > 0 && window->ClientHeight() > 0);
        if (canDraw_ && showStock_) DrawStock();
    }
    // PlaceMarker takes lock_ itself and the mutex is not recursive, so the block above must end
    // first.
    PlaceMarker(currentPosition);
    if (window) window->Invalidate(0, 0, window->ClientWidth(), window->ClientHeight());
    SetOpened(true);
    return 1;
}

// Appends to lines_ without locking, so the caller must hold lock_.
void CCenterLinePlayer::DrawStock() {
    const auto corners = stock_corners(settings_);
    const auto hidden = hidden_stock_edges(settings_.viewTheta, settings_.viewPhi);
    for (int k = 0; k < 12; ++k) {
        // Hidden edges are numbered from 1, the table from 0.
        if (std::find(hidden.begin(), hidden.end(), k + 1) != hidden.end()) continue;
        const auto& e = stock_edges()[k];
        lines_.push_back(
            {transform_.Project(corners[e[0]].data()), transform_.Project(corners[e[1]].data()), PEN_STOCK});
    }
}

void CCenterLinePlayer::AddLine(ScreenPoint from, ScreenPoint to, PenKind pen) {
    {
        std::lock_guard guard(lock_);
        if (!canDraw_) return;
        lines_.push_back({from, to, pen});
    }
    // The lock is released before calling the window. The added 1 keeps the rectangle from being
    // empty for a level or upright line.
    if (window_)
        window_->Invalidate(std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x) + 1,
                            std::max(from.y, to.y) + 1);
}

// Besides the marker this keeps last_, where the next arc starts, and the tip, where the next line
// starts. It must therefore run for every move, even one that draws nothing.
void CCenterLinePlayer::PlaceMarker(const double position[3]) {
    std::lock_guard guard(lock_);
    for (int i = 0; i < 3; ++i) last_[i] = position[i];
    const double top[3] = {position[0], position[1], position[2] + kMarkerLength};
    marker_.tip = transform_.Project(position);
    marker_.top = transform_.Project(top);
    marker_.shown = canDraw_ && setup_.showTool != 0;
}

int CCenterLinePlayer::MoveTo(const double position[3], uint8_t) {
    PlaceMarker(position);
    return 1;
}

int CCenterLinePlayer::Line(const double position[3], PenKind pen) {
    ScreenPoint from;
    bool draw = false;
    {
        std::lock_guard guard(lock_);
        from = marker_.tip;
        draw = !(pen == PEN_RAPID && !setup_.showRapid);
    }
    if (draw) AddLine(from, transform_.Project(position), pen);
    // A rapid that is not shown still moves the tip; otherwise the next feed would be drawn from
    // the wrong place.
    PlaceMarker(position);
    return 1;
}

int CCenterLinePlayer::Arc(const double end[3], const double offsets[3], uint8_t, int plane, bool ccw) {
    int a = 0, b = 0;
    arc_axes(plane, a, b);
    double start[3];
    {
        std::lock_guard guard(lock_);
        for (int i = 0; i < 3; ++i) start[i] = last_[i];
    }
    // The offsets run from the arc's start to its centre, so the start seen from the centre lies
    // at minus the offsets.
    const double ca = start[a] + offsets[a], cb = start[b] + offsets[b];
    const double startAngle = normalised(std::atan2(-offsets[b], -offsets[a]));
    const double endAngle = normalised(std::atan2(end[b] - cb, end[a] - ca));
    const double sweep = arc_sweep(startAngle, endAngle, ccw);
    const double step = ccw ? kChordStep : -kChordStep;
    // A sweep of 25 degrees gives n = 3: chords end at 10 and 20 degrees, and the last goes to
    // `end` itself, so rounding in the rotation never shifts the arc's end point.
    const int n = static_cast<int>(std::ceil(std::fabs(sweep / step)));
    const double ra = start[a] - ca, rb = start[b] - cb;
    for (int k = 1; k < n; ++k) {
        const double angle = step * k;
        double p[3] = {end[0], end[1], end[2]};
        p[a] = ca + ra * std::cos(angle) - rb * std::sin(angle);
        p[b] = cb + ra * std::sin(angle) + rb * std::cos(angle);
        Line(p, PEN_FEED);
    }
    return Line(end, PEN_FEED);
}

PictureSnapshot CCenterLinePlayer::Snapshot(uint64_t generation, std::size_t first, std::size_t most) const {
    std::lock_guard guard(lock_);
    PictureSnapshot s;
    s.generation = generation_;
    s.total = lines_.size();
    if (generation != generation_) first = 0;
    if (first < lines_.size()) {
        const std::size_t count = std::min(most, lines_.size() - first);
        const auto from = lines_.begin() + static_cast<std::ptrdiff_t>(first);
        s.lines.assign(from, from + static_cast<std::ptrdiff_t>(count));
    }
    s.marker = marker_;
    s.colours = setup_;
    s.valid = IsOpened() && canDraw_;
    return s;
}

std::vector<PixelLine> CCenterLinePlayer::Lines() const {
    std::lock_guard guard(lock_);
    return lines_;
}

Marker CCenterLinePlayer::MarkerNow() const {
    std::lock_guard guard(lock_);
    return marker_;
}

std::size_t CCenterLinePlayer::LineCount() const {
    std::lock_guard guard(lock_);
    return lines_.size();
}

}  // namespace verify
