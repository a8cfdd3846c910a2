/*
 * Records the strokes of a tool's outline and of its cut arrow as steps in device pixels.
 * make_tool_picture builds the outline, centres the view's window on its box and lends the view a
 * recording context while the curve and then the arrow are drawn. Polyline points share one
 * vector, in which each polyline step marks its run.
 */
#include "Turnkit/tools/tool_picture.h"

#include <memory>

#include "Turnkit/tools/outline.h"

namespace turnkit {

namespace {

// Dark red, apart from the background.
constexpr int kArrowColour = 4;
static_assert(kArrowColour != kPictureBackground);

// Lets the early returns of make_tool_picture release the outline through curve_free.
struct CurveDeleter {
    void operator()(Curve* curve) const { curve_free(curve); }
};

// What the view draws, kept as steps for the painter.
class RecordingContext : public DeviceContext {
public:
    explicit RecordingContext(ToolPicture& picture) : picture_(picture) {}
    void move_to(DevicePoint p) override { add(PictureStep::Kind::MoveTo, p); }
    void line_to(DevicePoint p) override { add(PictureStep::Kind::LineTo, p); }
    void polyline(const DevicePoint* points, int count) override {
        PictureStep step;
        step.kind = PictureStep::Kind::Polyline;
        // Taken before the insert, and as an index because the vector may move when it grows: with
        // 5 points held, a run of 3 gets first 5 and count 3.
        step.first = static_cast<int>(picture_.points.size());
        step.count = count;
        picture_.points.insert(picture_.points.end(), points, points + count);
        picture_.steps.push_back(step);
    }
    void pen(int index) {
        PictureStep step;
        step.kind = PictureStep::Kind::Pen;
        step.pen = index;
        picture_.steps.push_back(step);
    }

private:
    void add(PictureStep::Kind kind, DevicePoint p) {
        PictureStep step;
        step.kind = kind;
        step.point = p;
        picture_.steps.push_back(step);
    }
    ToolPicture& picture_;
};

Vec2 mirror_in_line(Vec2 p, Vec2 direction) {
    Vec2 unit;
    if (!vec2_normalize(direction, unit)) return p;
    // Twice the projection on the line less the point: (3, 1) in the direction (5, 0) gives (3,
    // -1). A direction without length has already returned the point unchanged.
    const double along = p.x * unit.x + p.y * unit.y;
    return {2 * along * unit.x - p.x, 2 * along * unit.y - p.y};
}

void draw_cut_arrow(const ToolRecord& tool, View& view, RecordingContext& context, double w, double h) {
    context.pen(kArrowColour);
    const Box window = view_window_box(&view);
    const bool f = tool.cut_right_to_left == 0;
    const double m = h / 10, n = w / 10;
    Vec2 shaft_end, barb;
    if (tool.orientation >= kFacing) {
        const double o = (f ? window.max_y : window.min_y) / 2;
        shaft_end = {0, o};
        barb = {m, f ? o - n : o + n};
    } else {
        // The shaft runs from the origin halfway to the window's edge. With max_x 0.5, w and h 1
        // and an outside tool not cutting right to left, it ends at (0.25, 0) with barbs at (0.15,
        // -0.1) and (0.15, 0.1).
        const double o = (f ? window.max_x : window.min_x) / 2;
        shaft_end = {o, 0};
        barb = {f ? o - n : o + n, tool.orientation == kInside ? m : -m};
    }
    view_move_to_world(&view, {0, 0});
    view_line_to_world(&view, shaft_end);
    view_line_to_world(&view, barb);
    view_move_to_world(&view, shaft_end);
    view_line_to_world(&view, mirror_in_line(barb, shaft_end));
}

}  // namespace

View& shared_tool_view() {
    static View* view = [] {
        View* made = view_create(1.5, 1.0, 3.0, 2.0, 400, 400);
        view_fit_to_box(made, {0.0, 0.0, 1.0, 1.0});
        return made;
    }();
    return *view;
}

ToolPicture make_tool_picture(const ToolRecord& tool, int width, int height, double scale, View& view) {
    ToolPicture picture;
    picture.width = width;
    picture.height = height;
    if (!tool.defined()) return picture;
    const std::unique_ptr<Curve, CurveDeleter> outline(create_tool_outline(tool, false));
    // A fraction becomes pixels per inch: 0.25 in a width of 200 gives 50, so the window is 4
    // inches wide.
    if (scale < 2.0) scale *= width;
    if (!outline) {
        picture.error_text = true;
        return picture;
    }
    // Written as a negation so that NaN is turned away too, before the divisions.
    if (!(scale > 0.0)) return picture;
    const double w = width / scale, h = height / scale;
    const Vec2 centre = box_centre(outline->box);
    const Box window{centre.x - w / 2, centre.y - h / 2, centre.x + w / 2, centre.y + h / 2};
    if (!view_set_device_size(&view, width, height) || !view_fit_to_box(&view, window)) return picture;
    RecordingContext context(picture);
    DeviceContext* const previous = view_set_context(&view, &context);
    context.pen(kWindowTextPen);
    view_draw_curve(outline.get(), nullptr, nullptr, &view);
    draw_cut_arrow(tool, view, context, w, h);
    // The context is a local object, so the view must let go of it before this function returns.
    view_set_context(&view, previous);
    return picture;
}

}  // namespace turnkit
