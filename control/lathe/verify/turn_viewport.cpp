/*
 * Converts between world coordinates and device pixels for the lathe picture, working on the view
 * that the base class supplies. The view's origin is the centre of the shown window and its u and
 * v axes reach from there to the edges, so the width and height are twice the axis lengths. Attach
 * sets up the view and then its device size and window; without a view the sizes and conversions
 * give zeros. SaveMapping and RestoreMapping stand around a Compose, which changes the mapping in
 * place.
 */
#include "control/lathe/verify/turn_viewport.h"

#include <cmath>

#include "control/kernel/core/geometry.h"

namespace lathe_verify {

namespace {

int device_extent(int value) { return value == 0 || value == 4 ? value + 1 : value; }

double half_length(const turnkit::Vec3d& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

}  // namespace

bool CTurnViewport::Attach(int width, int height, const Box& world) {
    if (width <= 0 || height <= 0) width = height = 10;
    if (!attach(nullptr, QSize(width, height), world, 15)) return false;
    return SetDeviceSizeAndWindow(width, height, world);
}

bool CTurnViewport::SetDeviceSizeAndWindow(int width, int height, const Box& world) {
    turnkit::View* v = view();
    if (!v) return false;
    turnkit::view_set_device_size(v, device_extent(width), device_extent(height));
    return turnkit::view_fit_to_box(v, world, 1.0);
}

bool CTurnViewport::FitToBox(const Box& world) { return view() && turnkit::view_fit_to_box(view(), world, 1.0); }

Box CTurnViewport::WorldBox() const {
    const turnkit::View* v = view();
    if (!v) return {};
    const double w = Width() / 2, h = Height() / 2;
    return {v->origin[0] - w, v->origin[1] - h, v->origin[0] + w, v->origin[1] + h};
}

double CTurnViewport::Width() const { return view() ? 2 * half_length(view()->u) : 0; }
double CTurnViewport::Height() const { return view() ? 2 * half_length(view()->v) : 0; }

void CTurnViewport::SetWidthHeight(double width, double height) {
    turnkit::View* v = view();
    if (!v) return;
    // Brings an axis to half of `value` and keeps its direction: an axis of length 2 with a value
    // of 6 is multiplied by 6 / 2 / 2 = 1.5 and becomes 3 long.
    const auto scale = [](turnkit::Vec3d& axis, double value) {
        const double length = half_length(axis);
        if (value <= geo_tolerance() || length <= 0) return;
        for (double& c : axis) c *= value / 2 / length;
    };
    scale(v->u, width);
    scale(v->v, height);
    turnkit::view_set_device_size(v, v->width, v->height);
}

QPoint CTurnViewport::WorldToPixel(double x, double y) const {
    const turnkit::View* v = view();
    if (!v) return {};
    const auto& m = v->to_device;
    // The rows give fractions of the device, with the shift in column 3. Adding 0.5 before the
    // cast rounds to the nearest pixel: 12.6 becomes 13.
    const double fx = m[0][0] * x + m[0][1] * y + m[0][3];
    const double fy = m[1][0] * x + m[1][1] * y + m[1][3];
    return {static_cast<int>(fx * v->width + 0.5), static_cast<int>(fy * v->height + 0.5)};
}

void CTurnViewport::PixelToWorld(QPoint pixel, double& x, double& y) const {
    const turnkit::View* v = view();
    x = y = 0;
    if (!v) return;
    const auto& m = v->to_device;
    const double fx = static_cast<double>(pixel.x()) / v->width - m[0][3];
    const double fy = static_cast<double>(pixel.y()) / v->height - m[1][3];
    const double det = m[0][0] * m[1][1] - m[0][1] * m[1][0];
    // A mapping that cannot be inverted leaves both results at zero.
    if (det == 0) return;
    x = (m[1][1] * fx - m[0][1] * fy) / det;
    y = (m[0][0] * fy - m[1][0] * fx) / det;
}

QRect CTurnViewport::WorldBoxToPixels(const Box& box) const {
    const QPoint a = WorldToPixel(box.min_x, box.min_y);
    const QPoint b = WorldToPixel(box.max_x, box.max_y);
    return QRect(QPoint(a.x(), b.y()), QPoint(b.x(), a.y()));
}

void CTurnViewport::Compose(double a, double b, double c, double d, double e, double f) {
    turnkit::View* v = view();
    if (!v) return;
    for (auto& row : v->to_device) {
        // Both old columns are needed for all three results, so they are copied before row[0] is
        // overwritten.
        const double r0 = row[0], r1 = row[1];
        row[0] = r0 * a + r1 * d;
        row[1] = r0 * b + r1 * e;
        row[3] += r0 * c + r1 * f;
    }
}

// There is one slot: a second save replaces the first, and a restore without a save writes zeros
// into the mapping.
void CTurnViewport::SaveMapping() {
    if (!view()) return;
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 4; ++k) saved_[r][k] = view()->to_device[r][k];
}

void CTurnViewport::RestoreMapping() {
    if (!view()) return;
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 4; ++k) view()->to_device[r][k] = saved_[r][k];
}

}  // namespace lathe_verify
