// 4 x 4 matrices for row vectors (p' = p * M), the scene library's frame
// arithmetic. Plain value types, no handles.
#pragma once

#include <cmath>

namespace rwl {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float length(Vec3 a) { return std::sqrt(dot(a, a)); }
// A zero vector comes back unchanged instead of being divided by zero, so the result is not sure
// to have length 1.
inline Vec3 normalized(Vec3 a) {
    const float l = length(a);
    return l > 0 ? a * (1.0f / l) : a;
}

// Starts as the identity. Rows 0 to 2 are the images of the x, y and z axes and row 3 is the
// translation, as row vectors require.
struct Mat4 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static Mat4 identity() { return {}; }
    static Mat4 translation(float x, float y, float z) {
        Mat4 r;
        r.m[3][0] = x;
        r.m[3][1] = y;
        r.m[3][2] = z;
        return r;
    }
    static Mat4 scaling(float x, float y, float z) {
        Mat4 r;
        r.m[0][0] = x;
        r.m[1][1] = y;
        r.m[2][2] = z;
        return r;
    }
    // Right-handed rotation about a unit axis, for row vectors.
    static Mat4 rotation(Vec3 axis, float cosine, float sine) {
        // With the z axis, cosine 0 and sine 1, row 0 becomes (0, 1, 0): a quarter turn takes x to
        // y. The axis needs a direction, but its length does not matter.
        const Vec3 a = normalized(axis);
        const float c = cosine, s = sine, t = 1 - c;
        Mat4 r;
        r.m[0][0] = t * a.x * a.x + c;
        r.m[0][1] = t * a.x * a.y + s * a.z;
        r.m[0][2] = t * a.x * a.z - s * a.y;
        r.m[1][0] = t * a.x * a.y - s * a.z;
        r.m[1][1] = t * a.y * a.y + c;
        r.m[1][2] = t * a.y * a.z + s * a.x;
        r.m[2][0] = t * a.x * a.z + s * a.y;
        r.m[2][1] = t * a.y * a.z - s * a.x;
        r.m[2][2] = t * a.z * a.z + c;
        return r;
    }
    static Mat4 rotationDegrees(Vec3 axis, float degrees) {
        const double r = degrees * 3.14159265358979323846 / 180.0;
        return rotation(axis, static_cast<float>(std::cos(r)), static_cast<float>(std::sin(r)));
    }

    Vec3 row(int i) const { return {m[i][0], m[i][1], m[i][2]}; }
    // Leaves the fourth column as it is, so a frame whose rows are set this way stays affine.
    void setRow(int i, Vec3 v) {
        m[i][0] = v.x;
        m[i][1] = v.y;
        m[i][2] = v.z;
    }
};

// a * b: apply a, then b.
inline Mat4 operator*(const Mat4& a, const Mat4& b) {
    // The product is built in a fresh matrix, so m = m * x never reads entries it has already
    // overwritten.
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

// Treats p as (x, y, z, 1) and ignores the fourth column: no perspective divide takes place, so t
// should be affine.
inline Vec3 transformPoint(Vec3 p, const Mat4& t) {
    return {p.x * t.m[0][0] + p.y * t.m[1][0] + p.z * t.m[2][0] + t.m[3][0],
            p.x * t.m[0][1] + p.y * t.m[1][1] + p.z * t.m[2][1] + t.m[3][1],
            p.x * t.m[0][2] + p.y * t.m[1][2] + p.z * t.m[2][2] + t.m[3][2]};
}

// Leaves out row 3, so a direction turns and scales but does not shift. The length is not restored
// afterwards.
inline Vec3 transformVector(Vec3 v, const Mat4& t) {
    return {v.x * t.m[0][0] + v.y * t.m[1][0] + v.z * t.m[2][0], v.x * t.m[0][1] + v.y * t.m[1][1] + v.z * t.m[2][1],
            v.x * t.m[0][2] + v.y * t.m[1][2] + v.z * t.m[2][2]};
}

// General inverse; false (and r untouched) when the matrix is singular.
bool invert(const Mat4& a, Mat4& r);

// Combines t into current by a combine mode (1 replace, 2 before, 3 after).
inline Mat4 combine(const Mat4& current, const Mat4& t, int mode) {
    // Take a current translation by 1 along x and a t that doubles. Mode 2 sends x = 1 to 2 and
    // then 3; mode 3 sends it to 2 and then 4. Any mode other than 1 or 2 acts as 3.
    switch (mode) {
    case 1: return t;
    case 2: return t * current;
    default: return current * t;
    }
}

}  // namespace rwl
