/*
 * Keeps a mapping between a world window, given by an origin and two half axes, and fractions of a
 * device, and draws through it. Changing the device size or the window recomputes the mapping, its
 * inverse and the pixel measure together. Drawing goes from world point to fraction to pixel and
 * on to the device context, and does nothing while no context is set. Curves are tessellated with
 * the pixel measure as tolerance, and each batch is drawn as one polyline.
 */
#include "Turnkit/curves/view.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Turnkit/curves/tessellate.h"

namespace turnkit {

namespace {

double dot(const Vec3d& a, const Vec3d& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3d scaled(const Vec3d& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
Vec3d minus(const Vec3d& a, const Vec3d& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double abs_sum(const Vec3d& a) { return std::fabs(a[0]) + std::fabs(a[1]) + std::fabs(a[2]); }

// With coefficients of 0.1 and -0.1 on 400 by 400 pixels the total is 0.2 * 800 = 160 and the
// measure 0.00625, a quarter of the 0.025 that one pixel spans. The constants in column 3 only
// shift the picture, so they are left out.
void update_pixel_measure(View& view) {
    double sum = 0.0;
    for (const auto& row : view.to_device) sum += std::fabs(row[0]) + std::fabs(row[1]) + std::fabs(row[2]);
    const double total = sum * (view.width + view.height);
    view.pixel_measure = total > 0.0 ? 1.0 / total : 0.0;
}

// Splits a point into its parts along u and v through the Gram determinant, so the axes need not
// be perpendicular. The mapping is written only after the checks have passed.
bool compute_mapping(View& view) {
    const double w = view.width, h = view.height;
    if (w <= 0 || h <= 0) return false;
    const double box_w = box_width(view.device_box), box_h = box_height(view.device_box);
    // Half the device box less two pixels: for a unit box 400 pixels wide, e is 0.5 - 0.005 =
    // 0.495.
    const double e = box_w / 2 - 2 / w, f = box_h / 2 - 2 / h;
    const double uu = dot(view.u, view.u), vv = dot(view.v, view.v), uv = dot(view.u, view.v);
    const double gram = uu * vv - uv * uv;
    // A device too small for the margin, or a flat frame, has no mapping.
    if (e <= 0.0 || f <= 0.0 || !(gram > 0.0)) return false;
    const double su = std::sqrt(uu) / e, sv = std::sqrt(vv) * view.aspect / f;
    // The axis that needs less room gets a factor below 1, which keeps circles round. With u and v
    // of length 1 on 400 by 200 pixels, su is 2.02 and sv 4.08, so gu is 0.495 and u is later
    // lengthened to 2.02: the window shows more at the sides.
    const double gu = su > sv ? 1.0 : su / sv, gv = su > sv ? sv / su : 1.0;
    const Vec3d& o = view.origin;
    const Vec3d row1 = scaled(minus(scaled(view.u, vv), scaled(view.v, uv)), gu * e / gram);
    // The minus sign turns the picture over, because device y grows downwards.
    const Vec3d row2 = scaled(minus(scaled(view.v, uu), scaled(view.u, uv)), -gv * f / gram);
    const double c1 = box_w / 2 - gu * e * (vv * dot(view.u, o) - uv * dot(view.v, o)) / gram;
    const double c2 = gv * f * (uu * dot(view.v, o) - uv * dot(view.u, o)) / gram + box_h / 2;
    view.to_device[0][0] = row1[0];
    view.to_device[0][1] = row1[1];
    view.to_device[0][2] = row1[2];
    view.to_device[0][3] = c1 + view.device_box.min_x;
    view.to_device[1][0] = row2[0];
    view.to_device[1][1] = row2[1];
    view.to_device[1][2] = row2[2];
    view.to_device[1][3] = c2 + view.device_box.min_y;
    const Vec2 centre = box_centre(view.device_box);
    // The inverse needs u and v as they came in, so it must be computed before they are lengthened
    // below; otherwise gu and gv would count twice.
    view.from_device[0] = scaled(view.u, 1.0 / (gu * e));
    view.from_device[1] = scaled(view.v, -1.0 / (gv * f));
    view.from_device[2] = minus(minus(o, scaled(view.from_device[0], centre.x)), scaled(view.from_device[1], centre.y));
    // The lengthened axes are stored, so a later change of device size starts from them.
    view.u = scaled(view.u, 1.0 / gu);
    view.v = scaled(view.v, 1.0 / gv);
    update_pixel_measure(view);
    return true;
}

}  // namespace

// The caller owns the view and releases it with view_free. A view is returned even if no mapping
// can be made; its coefficients then stay zero.
View* view_create_from_axes(const Vec3d& origin, const Vec3d& u, const Vec3d& v, int device_width, int device_height) {
    View* view = new (std::nothrow) View;
    if (!view) return nullptr;
    view->origin = origin;
    view->u = u;
    view->v = v;
    view_set_device_size(view, device_width, device_height);
    return view;
}

View* view_create(double cx, double cy, double width, double height, int device_width, int device_height) {
    return view_create_from_axes({cx, cy, 0.0}, {width / 2, 0.0, 0.0}, {0.0, height / 2, 0.0}, device_width,
                                 device_height);
}

void view_free(View* view) { delete view; }

bool view_set_device_size(View* view, int width, int height) {
    if (!view) return false;
    // At least 1, so the aspect does not divide by zero.
    view->width = std::max(width, 1);
    view->height = std::max(height, 1);
    view->aspect = double(view->width) / view->height;
    return compute_mapping(*view);
}

// Replaces a tilted frame by axes along x and y. A box without width or height is given the pixel
// measure of the old mapping instead, since a flat frame has no mapping.
bool view_fit_to_box(View* view, const Box& box, double factor) {
    if (!view) return false;
    const double pixel = view->pixel_measure;
    const Vec2 centre = box_centre(box);
    view->origin = {centre.x, centre.y, 0.0};
    view->u = {std::max(box_width(box), pixel) / 2 * factor, 0.0, 0.0};
    view->v = {0.0, std::max(box_height(box), pixel) / 2 * factor, 0.0};
    return compute_mapping(*view);
}

DeviceContext* view_set_context(View* view, DeviceContext* context) {
    if (!view) return nullptr;
    DeviceContext* previous = view->context;
    view->context = context;
    return previous;
}

Vec2 view_to_fraction(const View* view, Vec2 p) {
    const auto& m = view->to_device;
    // The points lie in the plane z = 0, so the z coefficients drop out.
    return {m[0][0] * p.x + m[0][1] * p.y + m[0][3], m[1][0] * p.x + m[1][1] * p.y + m[1][3]};
}

DevicePoint view_to_device(const View* view, Vec2 fraction) {
    // Adding 0.5 before the cut to int rounds coordinates that are not negative to the nearest
    // pixel: 200.6 becomes 201.
    return {static_cast<int>(view->width * fraction.x + 0.5), static_cast<int>(view->height * fraction.y + 0.5)};
}

Vec2 view_fraction_to_world(const View* view, Vec2 fraction) {
    const auto& d = view->from_device;
    return {d[0][0] * fraction.x + d[1][0] * fraction.y + d[2][0],
            d[0][1] * fraction.x + d[1][1] * fraction.y + d[2][1]};
}

void view_move_to(View* view, Vec2 fraction) {
    if (view && view->context) view->context->move_to(view_to_device(view, fraction));
}

void view_line_to(View* view, Vec2 fraction) {
    if (view && view->context) view->context->line_to(view_to_device(view, fraction));
}

void view_move_to_world(View* view, Vec2 world) {
    if (view) view_move_to(view, view_to_fraction(view, world));
}

void view_line_to_world(View* view, Vec2 world) {
    if (view) view_line_to(view, view_to_fraction(view, world));
}

void view_polyline(View* view, const DevicePoint* points, int count) {
    if (view && view->context && count >= 2) view->context->polyline(points, count);
}

Vec2 view_window_centre(const View* view) { return {view->origin[0], view->origin[1]}; }

// Half axes of 2 and 1 along x and y give 6, the full width plus the full height.
double view_window_measure(const View* view) { return 2.0 * (abs_sum(view->u) + abs_sum(view->v)); }

Box view_window_box(const View* view) {
    // Adding the parts of both axes makes the box enclose all four corners of a tilted frame.
    const double hx = std::fabs(view->u[0]) + std::fabs(view->v[0]);
    const double hy = std::fabs(view->u[1]) + std::fabs(view->v[1]);
    return {view->origin[0] - hx, view->origin[1] - hy, view->origin[0] + hx, view->origin[1] + hy};
}

namespace {

void draw_batch(const Vec2* points, int count, void* user) {
    View* view = static_cast<View*>(user);
    // tessellate delivers at most kBatchSize points at a time, so this buffer is large enough.
    DevicePoint device[kBatchSize];
    for (int i = 0; i < count; ++i) device[i] = view_to_device(view, view_to_fraction(view, points[i]));
    view_polyline(view, device, count);
}

}  // namespace

void view_draw_curve(const Curve* curve, const double* start, const double* end, View* view) {
    if (!curve || !view) return;
    std::optional<double> from, to;
    // A null start or end leaves the optional empty, and tessellate then uses the curve's own
    // limit.
    if (start) from = *start;
    if (end) to = *end;
    tessellate(curve, from, to, view->pixel_measure, {view_window_centre(view), view_window_measure(view)}, &draw_batch,
               view);
}

}  // namespace turnkit
