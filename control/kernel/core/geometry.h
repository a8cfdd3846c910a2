#pragma once
// Plane and space geometry shared by the kernel, verification and the tool
// library: the geometric tolerance, 2D and 3D vectors and 3x4 affine matrices.
//
// Every geometric comparison of the kernel goes through the two tolerances
// here, so that one setting ([Settings] Tolerance) governs them all.

#include <array>
#include <cstddef>

// Degrees to radians: the kernel's one value, so that the program's
// expressions and its coordinate rotations turn by the same angle.
constexpr double kRadiansPerDegree = 0.0174532925199433;

// --- tolerance -------------------------------------------------------------
double geo_tolerance();
double geo_tolerance_hundredth();
double geo_derived_tolerance();
// Sets the tolerance and keeps the ratio of derived tolerance to tolerance.
void geo_set_tolerance(double t);
// Derived tolerance := tolerance * f.
void geo_scale_tolerance(double f);

// --- 2D vectors (the two axes of a plane) ------------------------------------
struct Vec2 {
    double x = 0.0;
    double y = 0.0;
};

inline Vec2 vec2_set(double x, double y) { return {x, y}; }
inline Vec2 vec2_zero() { return {0.0, 0.0}; }
inline Vec2 vec2_add(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 vec2_sub(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 vec2_neg(Vec2 a) { return {-a.x, -a.y}; }
inline Vec2 vec2_scale(Vec2 v, double s) { return {v.x * s, v.y * s}; }
inline Vec2 vec2_add_scaled(Vec2 a, Vec2 b, double s) { return {a.x + b.x * s, a.y + b.y * s}; }
// A quarter turn clockwise: (y, -x).
inline Vec2 vec2_perp(Vec2 v) { return {v.y, -v.x}; }
double vec2_length(Vec2 v);
inline double vec2_length_sq(Vec2 v) { return v.x * v.x + v.y * v.y; }
double vec2_abs_sum(Vec2 v);
double vec2_distance(Vec2 a, Vec2 b);
// Both components within the derived tolerance.
bool vec2_is_zero(Vec2 v);
// False (out untouched) for a vector too short to have a direction.
bool vec2_normalize(Vec2 in, Vec2& out);
double vec2_sin_between(Vec2 a, Vec2 b);
double vec2_cos_between(Vec2 a, Vec2 b);
// Counter-clockwise angle from a to b, in 0..2 pi.
double vec2_angle_between(Vec2 a, Vec2 b);
// Parameter t of the foot a + t (b - a) of p on the line a-b.
double project_point_on_line(Vec2 a, Vec2 b, Vec2 p, Vec2* foot = nullptr);

// Angle of (x, y) in 0..2 pi, robust near the axes.
double angle_from_sin_cos(double y, double x);

// --- 3D vectors and affine matrices ------------------------------------------
using Vec3 = std::array<double, 3>;
// 3 rows of 4: rotation/scale part and the translation column.
using Mat34 = std::array<std::array<double, 4>, 3>;

bool vec3_normalize(Vec3 in, Vec3& out);
double vec3_sin_between(const Vec3& a, const Vec3& b);
double vec3_cos_between(const Vec3& a, const Vec3& b);
double vec3_angle_between(const Vec3& a, const Vec3& b);

Mat34 mat_identity();
Vec3 mat_apply(const Vec3& p, const Mat34& m);
inline void mat_copy(Mat34& out, const Mat34& in) { out = in; }
void vec_copy_n(double* out, const double* in, int n);
// out = b applied after a. Safe when out is a or b.
void mat_mul(Mat34& out, const Mat34& a, const Mat34& b);
inline void mat_multiply(const Mat34& a, const Mat34& b, Mat34& out) { mat_mul(out, a, b); }
// m := m then b (b applied after m).
inline void mat_postmultiply(Mat34& m, const Mat34& b) { mat_mul(m, m, b); }
// m := a then m (m applied after a).
inline void mat_premultiply(Mat34& m, const Mat34& a) { mat_mul(m, a, m); }
Mat34 mat_translation(const Vec3& v);
Mat34 mat_scaling(const Vec3& centre, double sx, double sy, double sz);
// Rotation about the axis through `point`; m is left unchanged when the axis
// has no direction.
void mat_rotation_axis(Mat34& m, const Vec3& point, const Vec3& axis, double cosine, double sine);
void mat_rotation_angle(Mat34& m, const Vec3& point, const Vec3& axis, double angle);

// --- allocation ---------------------------------------------------------------
// Zeroed memory; a size of 0 still yields a small block, so null means failure.
void* mem_alloc(std::size_t size);
void mem_free(void* p);
