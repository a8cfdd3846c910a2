/*
 * Computes vector lengths, angles, projections and 3x4 affine transforms under one set of shared
 * tolerances. The tolerances are atomics, and the normalising and angle functions read them on
 * each call, so a new setting affects later results at once. Angles between vectors are found in
 * two steps: sine and cosine come from the cross and dot products, then angle_from_sin_cos picks
 * the quadrant and snaps values near an axis. Matrices act on column points, with the fourth
 * column added last.
 */
#include "control/kernel/core/geometry.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

// Set once at start-up from the configuration and read by every thread.
std::atomic<double> g_tolerance{0.000001};
std::atomic<double> g_tolerance_hundredth{0.00000001};
std::atomic<double> g_derived_tolerance{0.00001};

constexpr double kFullTurn = 2.0 * std::numbers::pi;

}  // namespace

double geo_tolerance() { return g_tolerance.load(std::memory_order_relaxed); }
double geo_tolerance_hundredth() { return g_tolerance_hundredth.load(std::memory_order_relaxed); }
double geo_derived_tolerance() { return g_derived_tolerance.load(std::memory_order_relaxed); }

void geo_set_tolerance(double t) {
    const double old = geo_tolerance();
    if (old != 0.0) g_derived_tolerance = t / old * geo_derived_tolerance();
    g_tolerance = t;
    g_tolerance_hundredth = t / 100.0;
}

// The factor applies to the plain tolerance, not to the present derived value, so repeated calls
// do not accumulate.
void geo_scale_tolerance(double f) { g_derived_tolerance = geo_tolerance() * f; }

double vec2_length(Vec2 v) { return std::hypot(v.x, v.y); }
double vec2_abs_sum(Vec2 v) { return std::fabs(v.x) + std::fabs(v.y); }
double vec2_distance(Vec2 a, Vec2 b) { return vec2_length(vec2_sub(a, b)); }

bool vec2_is_zero(Vec2 v) {
    const double d = geo_derived_tolerance();
    return std::fabs(v.x) <= d && std::fabs(v.y) <= d;
}

bool vec2_normalize(Vec2 in, Vec2& out) {
    // Dividing by the component sum first keeps the length computation away
    // from underflow and overflow.
    const double sum = vec2_abs_sum(in);
    if (sum <= geo_tolerance()) return false;
    const Vec2 pre = vec2_scale(in, 1.0 / sum);
    out = vec2_scale(pre, 1.0 / vec2_length(pre));
    return true;
}

// Positive when b lies counter-clockwise from a. A zero-length vector gives 0 here and in the
// cosine, which makes the angle between them 0.
double vec2_sin_between(Vec2 a, Vec2 b) {
    const double lengths = vec2_length(a) * vec2_length(b);
    if (lengths == 0.0) return 0.0;
    return (a.x * b.y - a.y * b.x) / lengths;
}

double vec2_cos_between(Vec2 a, Vec2 b) {
    const double lengths = vec2_length(a) * vec2_length(b);
    if (lengths == 0.0) return 0.0;
    return (a.x * b.x + a.y * b.y) / lengths;
}

double vec2_angle_between(Vec2 a, Vec2 b) { return angle_from_sin_cos(vec2_sin_between(a, b), vec2_cos_between(a, b)); }

// The parameter is not clamped, so values below 0 or above 1 mean a foot beyond a or b. With a =
// (0, 0), b = (10, 0) and p = (3, 4), t is 30 / 100 = 0.3 and the foot is (3, 0). If a equals b, t
// is 0 and the foot is a.
double project_point_on_line(Vec2 a, Vec2 b, Vec2 p, Vec2* foot) {
    const Vec2 dir = vec2_sub(b, a);
    const double len_sq = vec2_length_sq(dir);
    const Vec2 rel = vec2_sub(p, a);
    const double t = len_sq == 0.0 ? 0.0 : (rel.x * dir.x + rel.y * dir.y) / len_sq;
    if (foot) *foot = vec2_add_scaled(a, dir, t);
    return t;
}

double angle_from_sin_cos(double y, double x) {
    const double d = geo_derived_tolerance();
    const bool x_zero = std::fabs(x) <= d;
    const bool y_zero = std::fabs(y) <= d;
    if (x_zero) {
        if (y_zero) return 0.0;
        return y > 0.0 ? std::numbers::pi / 2.0 : 3.0 * std::numbers::pi / 2.0;
    }
    if (y_zero) return x > 0.0 ? 0.0 : std::numbers::pi;
    double angle = std::atan2(y, x);
    // An angle within the tolerance below zero is kept rather than turned into nearly 2 pi. With
    // the default tolerances, x = 100 and y = -0.00002 give about -0.0000002.
    if (angle < -geo_tolerance()) angle += kFullTurn;
    return angle;
}

bool vec3_normalize(Vec3 in, Vec3& out) {
    const double sum = std::fabs(in[0]) + std::fabs(in[1]) + std::fabs(in[2]);
    if (sum <= geo_tolerance()) return false;
    for (double& c : in) c /= sum;
    const double len = std::sqrt(in[0] * in[0] + in[1] * in[1] + in[2] * in[2]);
    for (int i = 0; i < 3; ++i) out[i] = in[i] / len;
    return true;
}

namespace {

double vec3_length(const Vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

Vec3 vec3_cross(const Vec3& a, const Vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

}  // namespace

// Being a length, this sine is never negative, so vec3_angle_between yields 0 to pi and carries no
// turning direction.
double vec3_sin_between(const Vec3& a, const Vec3& b) {
    const double lengths = vec3_length(a) * vec3_length(b);
    if (lengths == 0.0) return 0.0;
    return vec3_length(vec3_cross(a, b)) / lengths;
}

double vec3_cos_between(const Vec3& a, const Vec3& b) {
    const double lengths = vec3_length(a) * vec3_length(b);
    if (lengths == 0.0) return 0.0;
    return (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / lengths;
}

double vec3_angle_between(const Vec3& a, const Vec3& b) {
    return angle_from_sin_cos(vec3_sin_between(a, b), vec3_cos_between(a, b));
}

Mat34 mat_identity() {
    Mat34 m{};
    for (int i = 0; i < 3; ++i) m[i][i] = 1.0;
    return m;
}

Vec3 mat_apply(const Vec3& p, const Mat34& m) {
    Vec3 out{};
    for (int r = 0; r < 3; ++r) out[r] = m[r][0] * p[0] + m[r][1] * p[1] + m[r][2] * p[2] + m[r][3];
    return out;
}

void vec_copy_n(double* out, const double* in, int n) {
    for (int i = 0; i < n; ++i) out[i] = in[i];
}

// Builds the product in a local matrix because out may be a or b. The implied fourth row is (0, 0,
// 0, 1), so b's translation is added separately: moving by 5 and then doubling about the origin
// gives a translation of 2 * 5 + 0 = 10.
void mat_mul(Mat34& out, const Mat34& a, const Mat34& b) {
    Mat34 result{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 3; ++k) sum += b[r][k] * a[k][c];
            result[r][c] = sum;
        }
        result[r][3] += b[r][3];
    }
    out = result;
}

Mat34 mat_translation(const Vec3& v) {
    Mat34 m = mat_identity();
    for (int r = 0; r < 3; ++r) m[r][3] = v[r];
    return m;
}

Mat34 mat_scaling(const Vec3& centre, double sx, double sy, double sz) {
    Mat34 m{};
    const double factors[3] = {sx, sy, sz};
    for (int r = 0; r < 3; ++r) {
        m[r][r] = factors[r];
        // This offset keeps the centre fixed: with factor 2 and centre 10 it is -10, so 10 maps to
        // 20 - 10 = 10 and 12 maps to 14.
        m[r][3] = (1.0 - factors[r]) * centre[r];
    }
    return m;
}

void mat_rotation_axis(Mat34& m, const Vec3& point, const Vec3& axis, double c, double s) {
    Vec3 u{};
    if (!vec3_normalize(axis, u)) return;
    const double t = 1.0 - c;
    const double x = u[0], y = u[1], z = u[2];
    m[0] = {t * x * x + c, t * x * y - s * z, t * x * z + s * y, 0.0};
    m[1] = {t * x * y + s * z, t * y * y + c, t * y * z - s * x, 0.0};
    m[2] = {t * x * z - s * y, t * y * z + s * x, t * z * z + c, 0.0};
    // The translation column must still be zero here, so that this is the pure rotation of the
    // point. The difference then holds the point in place: a quarter turn about Z through (10, 0,
    // 0) rotates it to (0, 10, 0) and needs the offset (10, -10, 0).
    const Vec3 rotated = mat_apply(point, m);
    for (int r = 0; r < 3; ++r) m[r][3] = point[r] - rotated[r];
}

void mat_rotation_angle(Mat34& m, const Vec3& point, const Vec3& axis, double angle) {
    mat_rotation_axis(m, point, axis, std::cos(angle), std::sin(angle));
}

// The block comes from calloc, so it must go back through mem_free and not through delete.
void* mem_alloc(std::size_t size) { return std::calloc(1, size == 0 ? 32 : size); }
void mem_free(void* p) { std::free(p); }
