/*
 * Draws a tool as seen from the side. tool_box scales the tool's size to a box in whole pixels,
 * and DrawOutline picks a shape by tool type and traces it inside that box with the painter's
 * current pen. tool_picture takes the same path with a made-up tool from sample_tool, so the
 * dialog pictures and the drawn outlines share one geometry. No state is kept between calls.
 */
#include "control/tooling/ui/tool_outline.h"

#include <QPainter>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kDegrees = 16;  // the painter's arc unit: 1/16 degree

struct Box {
    int left, top, right, bottom, centre;
};

// A tapered mill is widest at the top, so its box takes Extra2; Diam is then the width of its tip.
// With Diam 0.75, Height 1.2, scale 56 and a rectangle from x 4 to 59 with top 24, w is 42, h 67
// and mid 32, so the box runs from 11 to 53 and from 24 to 91.
Box tool_box(const CTool& tool, const QRect& rect, double scale, double extraHeight) {
    const double width = tool.Type == TOOL_TAPERED_END_MILL ? tool.Extra2 : tool.Diam;
    const int w = static_cast<int>(scale * width);
    const int h = static_cast<int>(scale * (tool.Height + extraHeight));
    // The rectangle's right edge is exclusive, as the list's entry rectangles give it.
    const int mid = (rect.left() + rect.right() + 1) / 2;
    Box b{};
    b.left = mid - w / 2;
    // Taken from left, not from mid, so an odd width stays exact: w 43 gives mid - 21 and mid +
    // 22.
    b.right = b.left + w;
    b.top = rect.top();
    b.bottom = b.top + h;
    b.centre = mid;
    return b;
}

void polyline(QPainter& p, std::initializer_list<QPoint> points) {
    const QPoint* previous = nullptr;
    for (const QPoint& point : points) {
        if (previous) p.drawLine(*previous, point);
        previous = &point;
    }
}

void draw_box(QPainter& p, const Box& b) {
    polyline(p, {{b.left, b.top}, {b.right, b.top}, {b.right, b.bottom}, {b.left, b.bottom}, {b.left, b.top}});
}

// The sides stop r above the bottom and the arc closes the shape. QRect built from two points
// includes both corners, hence bottom - 1: with r 21 and bottom 91 the ellipse covers rows 49 to
// 90, 42 in all.
void draw_ball(QPainter& p, const Box& b, int r) {
    polyline(p, {{b.left, b.bottom - r}, {b.left, b.top}, {b.right, b.top}, {b.right, b.bottom - r}});
    // Half of the ellipse, counter-clockwise from the left point to the right one.
    p.drawArc(QRect(QPoint(b.left, b.bottom - 2 * r), QPoint(b.right, b.bottom - 1)), 180 * kDegrees, 180 * kDegrees);
}

void draw_bull(QPainter& p, const Box& b, int r) {
    polyline(p, {{b.right, b.bottom - r}, {b.right, b.top}, {b.left, b.top}, {b.left, b.bottom - r}});
    p.drawArc(QRect(QPoint(b.left, b.bottom - 2 * r), QPoint(b.left + 2 * r, b.bottom - 1)), 180 * kDegrees,
              90 * kDegrees);
    // Joins the two quarter arcs. With the box from 11 to 53 and r 11, the flat runs from 23 to
    // 42.
    p.drawLine(b.left + r + 1, b.bottom, b.right - r, b.bottom);
    p.drawArc(QRect(QPoint(b.right - 2 * r, b.bottom - 2 * r), QPoint(b.right, b.bottom - 1)), 270 * kDegrees,
              90 * kDegrees);
}

// The point is half a diameter high, so its flanks slope at about 45 degrees: with Diam 0.75 at
// scale 56 it starts 21 pixels above the bottom.
void draw_drill(QPainter& p, const Box& b, double scale, const CTool& tool) {
    const int point = b.bottom - static_cast<int>(scale * tool.Diam / 2);
    polyline(
        p,
        {{b.left, point}, {b.left, b.top}, {b.right, b.top}, {b.right, point}, {b.centre, b.bottom}, {b.left, point}});
}

void draw_tapered(QPainter& p, const Box& b, double scale, const CTool& tool) {
    const int w = static_cast<int>(scale * tool.Diam / 2);
    double taper = (tool.Extra2 - tool.Diam) / 2;
    // The rise of the flank is half the width difference times the tangent of Extra1 in degrees.
    // Widths 0.75 and 0.3 at 45 degrees and scale 56 give 12.6, cut to 12. With equal widths the
    // tiny difference truncates to 0 and the sides run straight down.
    if (std::fabs(taper) > 1e-6) taper = scale * std::tan(tool.Extra1 * kPi / 180.0) * taper;
    const int t = static_cast<int>(taper);
    polyline(p, {{b.left, b.top},
                 {b.right, b.top},
                 {b.right, b.bottom - t},
                 {b.centre + w, b.bottom},
                 {b.centre - w, b.bottom},
                 {b.left, b.bottom - t},
                 {b.left, b.top}});
}

CTool sample_tool(int type) {
    CTool tool;
    tool.Type = type;
    tool.Diam = type == TOOL_TAPERED_END_MILL ? 0.3 : 0.75;
    tool.Height = 1.2;
    // Extra1 depends on the type: a corner radius in inches for the bull mill, an angle in degrees
    // for the tapered one.
    tool.Extra1 = type == TOOL_BULL_MILL ? 0.2 : (type == TOOL_TAPERED_END_MILL ? 45 : 0);
    tool.Extra2 = type == TOOL_TAPERED_END_MILL ? 0.75 : 0;
    return tool;
}

}  // namespace

void DrawOutline(QPainter& painter, const CTool& tool, const QRect& rect, double scale, double extraHeight) {
    const Box b = tool_box(tool, rect, scale, extraHeight);
    switch (tool.Type) {
    case TOOL_END_MILL: draw_box(painter, b); break;
    case TOOL_BALL_MILL: {
        const int r = static_cast<int>(scale * tool.Diam / 2);
        // Below 2 pixels the rounding would not show, so the end is drawn square.
        r < 2 ? draw_box(painter, b) : draw_ball(painter, b, r);
        break;
    }
    case TOOL_BULL_MILL: {
        const int r = static_cast<int>(scale * tool.Extra1);
        r < 2 ? draw_box(painter, b) : draw_bull(painter, b, r);
        break;
    }
    case TOOL_DRILL: draw_drill(painter, b, scale, tool); break;
    case TOOL_TAPERED_END_MILL: draw_tapered(painter, b, scale, tool); break;
    default: break;  // undefined and unknown types have no picture
    }
}

int tool_picture_id(int type) {
    // Relies on the types being numbered from 1 in the order of the bitmap ids: type 3 gives 174.
    return type >= TOOL_END_MILL && type <= TOOL_TAPERED_END_MILL ? IDB_TOOL_END + type - 1 : IDB_TOOL_UNDEFINED;
}

QPixmap tool_picture(int bitmapId) {
    if (bitmapId < IDB_TOOL_END || bitmapId > IDB_TOOL_UNDEFINED) return {};
    constexpr int kWidth = 64, kHeight = 96;
    QPixmap picture(kWidth, kHeight);
    picture.fill(Qt::white);
    QPainter p(&picture);
    // Must return before sample_tool: this id is one past the tapered mill and would become a type
    // without an outline.
    if (bitmapId == IDB_TOOL_UNDEFINED) {
        QFont font = p.font();
        font.setPixelSize(48);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::gray);
        p.drawText(picture.rect(), Qt::AlignCenter, "?");
        return picture;
    }
    const CTool tool = sample_tool(bitmapId - IDB_TOOL_END + 1);
    // A holder above the cutter, the cutter's outline below it.
    p.fillRect(QRect(kWidth / 2 - 8, 4, 16, 20), QColor(160, 160, 160));
    p.setPen(QPen(Qt::black, 2));
    // The top, 24, is where the holder ends (4 + 20), so the cutter hangs directly from it.
    DrawOutline(p, tool, QRect(4, 24, kWidth - 8, kHeight - 28), 56.0, 0.0);
    return picture;
}
