/*
 * Builds, combines, inverts and tests plane affine maps held as six numbers; the inversions report
 * failure through their result and leave the output alone when the map is near singular.
 */
#include "Turnkit/curves/matrix2.h"

#include <cmath>

namespace turnkit {

Vec2 matrix_apply(const Matrix2& m, Vec2 p) { return {m.a * p.x + m.b * p.y + m.c, m.d * p.x + m.e * p.y + m.f}; }

double matrix_determinant(const Matrix2& m) { return m.a * m.e - m.b * m.d; }

// The result applies f first and then s.
Matrix2 matrix_compose(const Matrix2& s, const Matrix2& f) {
    return {s.a * f.a + s.b * f.d, s.a * f.b + s.b * f.e, s.a * f.c + s.b * f.f + s.c,
            s.d * f.a + s.e * f.d, s.d * f.b + s.e * f.e, s.d * f.c + s.e * f.f + s.f};
}

Matrix2 matrix_translation(Vec2 v) { return {1, 0, v.x, 0, 1, v.y}; }

Matrix2 matrix_scaling(Vec2 about, double sx, double sy) {
    return {sx, 0, (1 - sx) * about.x, 0, sy, (1 - sy) * about.y};
}

Matrix2 matrix_from_frame(Vec2 origin, Vec2 u, Vec2 v) { return {u.x, v.x, origin.x, u.y, v.y, origin.y}; }

bool matrix_frame_inverse(Vec2 origin, Vec2 u, Vec2 v, Matrix2* out) {
    if (vec2_is_zero(u) || vec2_is_zero(v)) return false;
    const Matrix2 frame = matrix_from_frame(origin, u, v);
    // Dividing by both lengths would leave the sine of the angle between u and v, so this rejects
    // nearly parallel axes whatever their scale.
    if (std::fabs(matrix_determinant(frame)) <= geo_tolerance() * vec2_length(u) * vec2_length(v)) return false;
    return matrix_invert(frame, out);
}

bool matrix_invert(const Matrix2& m, Matrix2* out) {
    const double det = matrix_determinant(m);
    if (std::fabs(det) <= geo_tolerance()) return false;
    const double a = m.e / det, b = -m.b / det, d = -m.d / det, e = m.a / det;
    *out = {a, b, -(a * m.c + b * m.f), d, e, -(d * m.c + e * m.f)};
    return true;
}

// Perpendicular columns of equal length mean that circles stay circles; mirroring maps pass too,
// and the limit scales with the matrix.
bool matrix_is_similarity(const Matrix2& m) {
    const double col1 = m.a * m.a + m.d * m.d;
    const double col2 = m.b * m.b + m.e * m.e;
    const double limit = geo_tolerance() * (col1 + col2);
    return std::fabs(col1 - col2) <= limit && std::fabs(m.a * m.b + m.d * m.e) <= limit;
}

}  // namespace turnkit
