/*
 * Builds one matrix that takes stock coordinates to window pixels, and describes the stock box as
 * corners, edges and the edges to leave out. FromSettings composes the matrix step by step, and
 * Project applies it and drops the depth. The corner order, the edge table and the arithmetic in
 * hidden_stock_edges depend on each other, so a change to one needs the others changed too.
 */
#include "control/verify/centerline_projection.h"

#include <cmath>

namespace verify {
namespace {

constexpr double kDegrees = 3.14159265358979323846 / 180.0;

void translation(double m[3][4], double x, double y, double z) {
    const double t[3][4] = {{1, 0, 0, x}, {0, 1, 0, y}, {0, 0, 1, z}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] = t[r][c];
}

}  // namespace

// Each step is applied after the earlier ones: M := step * M.
void ViewTransform::Compose(const double s[3][4]) {
    // Collected apart because each row of the result needs the old values of all three rows of m_.
    double out[3][4];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            double v = 0;
            for (int k = 0; k < 3; ++k) v += s[r][k] * m_[k][c];
            // The unwritten fourth row is 0, 0, 0, 1, so the step's own shift enters only the last
            // column.
            if (c == 3) v += s[r][3];
            out[r][c] = v;
        }
    }
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) m_[r][c] = out[r][c];
}

ViewTransform ViewTransform::FromSettings(const VerifySettings& st) {
    ViewTransform v;
    double step[3][4];
    translation(step, -st.stockOrigin[0], -st.stockOrigin[1], -st.stockOrigin[2]);
    v.Compose(step);
    // stockOrigin is at the top of the stock, which reaches down from it; hence the minus in Z. A
    // 4 x 2 x 1 stock has its centre at (2, 1, -0.5) from there. The shift must come before the
    // turns, or the stock would swing about its corner.
    const double c[3] = {st.stockSize[0] / 2, st.stockSize[1] / 2, -st.stockSize[2] / 2};
    translation(step, -c[0], -c[1], -c[2]);
    v.Compose(step);
    const double ct = std::cos(st.viewTheta * kDegrees), sn = std::sin(st.viewTheta * kDegrees);
    const double rz[3][4] = {{ct, -sn, 0, 0}, {sn, ct, 0, 0}, {0, 0, 1, 0}};
    v.Compose(rz);
    const double cp = std::cos(-st.viewPhi * kDegrees), sp = std::sin(-st.viewPhi * kDegrees);
    const double rx[3][4] = {{1, 0, 0, 0}, {0, cp, -sp, 0}, {0, sp, cp, 0}};
    v.Compose(rx);
    const double s = st.viewScale;
    // Y changes sign because window pixels count downwards.
    const double scale[3][4] = {{s, 0, 0, 0}, {0, -s, 0, 0}, {0, 0, -s, 0}};
    v.Compose(scale);
    translation(step, st.viewOrigin[0], st.viewOrigin[1], st.viewOrigin[2]);
    v.Compose(step);
    return v;
}

std::array<double, 3> ViewTransform::Apply(const double p[3]) const {
    std::array<double, 3> out{};
    for (int r = 0; r < 3; ++r) out[r] = m_[r][0] * p[0] + m_[r][1] * p[1] + m_[r][2] * p[2] + m_[r][3];
    return out;
}

ScreenPoint ViewTransform::Project(const double p[3]) const {
    const auto s = Apply(p);
    return {static_cast<int>(s[0]), static_cast<int>(s[1])};
}

std::array<std::array<double, 3>, 8> stock_corners(const VerifySettings& st) {
    const double x0 = st.stockOrigin[0], x1 = x0 + st.stockSize[0];
    const double y0 = st.stockOrigin[1], y1 = y0 + st.stockSize[1];
    const double top = st.stockOrigin[2], bottom = top - st.stockSize[2];
    std::array<std::array<double, 3>, 8> c{};
    const double xy[4][2] = {{x1, y1}, {x1, y0}, {x0, y0}, {x0, y1}};
    for (int i = 0; i < 4; ++i) {
        c[i] = {xy[i][0], xy[i][1], bottom};
        c[i + 4] = {xy[i][0], xy[i][1], top};
    }
    return c;
}

// Entries 0 to 3 go round the bottom, 4 to 7 round the top, and 8 to 11 join each bottom corner to
// the one above it.
const std::array<std::array<int, 2>, 12>& stock_edges() {
    static const std::array<std::array<int, 2>, 12> edges = {
        {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}}};
    return edges;
}

// q ends up as the number of the hidden corner: theta's quarter picks 0 to 3, and phi strictly
// between 90 and 270 moves it to the top. For theta 100 and phi 0, q is 1 and the edges are 1, 10
// and 2, which all meet at corner 1.
std::array<int, 3> hidden_stock_edges(double theta, double phi) {
    int q = static_cast<int>(theta / 90);
    q = q < 0 ? 0 : q > 3 ? 3 : q;
    if (phi > 90 && phi < 270) q += 4;
    const int r = q % 4;
    const int t = q >= 4 ? 4 : 0;
    return {(r + 3) % 4 + t + 1, r + 9, q + 1};
}

}  // namespace verify
