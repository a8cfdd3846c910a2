/*
 * Inverts a 4 x 4 matrix by reducing it to the identity while the same row steps turn an identity
 * beside it into the inverse. Work happens in a local double array, and the result is copied out
 * at the end, so a and r may be the same matrix.
 */
#include "sim3d/render/core/mat4.h"

namespace rwl {

bool invert(const Mat4& a, Mat4& r) {
    // Gauss-Jordan with partial pivoting, in double for the small pivots of
    // long chains of frames.
    double w[4][8];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            w[i][j] = a.m[i][j];
            w[i][j + 4] = i == j ? 1.0 : 0.0;
        }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int i = col + 1; i < 4; ++i)
            if (std::fabs(w[i][col]) > std::fabs(w[pivot][col])) pivot = i;
        // No usable pivot means a singular matrix: scaling(0, 1, 1) has only zeros in column 0 and
        // stops here.
        if (std::fabs(w[pivot][col]) < 1e-12) return false;
        if (pivot != col)
            for (int j = 0; j < 8; ++j) std::swap(w[pivot][j], w[col][j]);
        // Copied first, because the loop overwrites w[col][col] itself. The same goes for f below.
        const double d = w[col][col];
        for (int j = 0; j < 8; ++j) w[col][j] /= d;
        for (int i = 0; i < 4; ++i) {
            if (i == col) continue;
            const double f = w[i][col];
            if (f == 0.0) continue;
            for (int j = 0; j < 8; ++j) w[i][j] -= f * w[col][j];
        }
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = static_cast<float>(w[i][j + 4]);
    return true;
}

}  // namespace rwl
