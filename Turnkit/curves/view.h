#pragma once
// World-to-device views: a rectangular window of the world plane mapped onto
// a device rectangle with its aspect ratio kept and two pixels free at every
// edge, drawing points, lines and curves on a device context.

#include <array>

#include "Turnkit/curves/curve.h"

namespace turnkit {

struct DevicePoint {
    int x = 0;
    int y = 0;
};

// What a view draws on; the drawing layer implements it over its painter.
class DeviceContext {
public:
    virtual ~DeviceContext() = default;
    virtual void move_to(DevicePoint p) = 0;
    virtual void line_to(DevicePoint p) = 0;
    virtual void polyline(const DevicePoint* points, int count) = 0;
};

using Vec3d = std::array<double, 3>;

struct View {
    double to_device[2][4] = {};  // x, y, z coefficients and a constant, giving device fractions
    Vec3d from_device[3] = {};    // world = fx * [0] + fy * [1] + [2]
    double pixel_measure = 0.0;
    Vec3d origin = {};
    Vec3d u = {};
    Vec3d v = {};
    Box device_box{0.0, 0.0, 1.0, 1.0};
    DeviceContext* context = nullptr;
    int width = 1;
    int height = 1;
    double aspect = 1.0;
};

View* view_create(double centre_x, double centre_y, double width, double height, int device_width, int device_height);
View* view_create_from_axes(const Vec3d& origin, const Vec3d& u, const Vec3d& v, int device_width, int device_height);
void view_free(View* view);
// False when the mapping cannot be made (the old one stays).
bool view_set_device_size(View* view, int width, int height);
bool view_fit_to_box(View* view, const Box& box, double factor = 1.0);
DeviceContext* view_set_context(View* view, DeviceContext* context);

// A world point as device fractions, and fractions as device pixels.
Vec2 view_to_fraction(const View* view, Vec2 world);
DevicePoint view_to_device(const View* view, Vec2 fraction);
Vec2 view_fraction_to_world(const View* view, Vec2 fraction);

void view_move_to(View* view, Vec2 fraction);
void view_line_to(View* view, Vec2 fraction);
void view_move_to_world(View* view, Vec2 world);
void view_line_to_world(View* view, Vec2 world);
void view_polyline(View* view, const DevicePoint* points, int count);

// The window as the tessellator takes it: the frame's centre and measure.
Vec2 view_window_centre(const View* view);
double view_window_measure(const View* view);
// The visible world window as a box.
Box view_window_box(const View* view);

void view_draw_curve(const Curve* curve, const double* start, const double* end, View* view);

}  // namespace turnkit
