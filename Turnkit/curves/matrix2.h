#pragma once
// 2D affine matrices: frames, translation, scaling, inversion, composition.

#include "Turnkit/curves/curve.h"

namespace turnkit {

Vec2 matrix_apply(const Matrix2& m, Vec2 p);
double matrix_determinant(const Matrix2& m);
inline bool matrix_is_positive(const Matrix2& m) { return matrix_determinant(m) > 0.0; }
// The matrix of applying `first`, then `second`.
Matrix2 matrix_compose(const Matrix2& second, const Matrix2& first);
Matrix2 matrix_translation(Vec2 v);
Matrix2 matrix_scaling(Vec2 about, double sx, double sy);
// (u, v) -> origin + u U + v V.
Matrix2 matrix_from_frame(Vec2 origin, Vec2 u, Vec2 v);
bool matrix_frame_inverse(Vec2 origin, Vec2 u, Vec2 v, Matrix2* out);
bool matrix_invert(const Matrix2& m, Matrix2* out);
// Columns of equal squared length and orthogonal, within t of their sum.
bool matrix_is_similarity(const Matrix2& m);

}  // namespace turnkit
