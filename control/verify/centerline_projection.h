#pragma once
// The parallel projection of the centre-line picture and the stock box with
// its hidden edges.

#include <array>
#include <vector>

#include "control/verify/verify_settings.h"

namespace verify {

struct ScreenPoint {
    int x = 0;
    int y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

// A 3 x 4 affine transform: screen = M * (x, y, z, 1).
class ViewTransform {
public:
    // From the settings' stock, view angles, scale and origin: the stock is
    // turned about its centre, which lands on the view origin (the window
    // puts that in its middle).
    static ViewTransform FromSettings(const VerifySettings& settings);
    // X and Y truncated toward zero.
    ScreenPoint Project(const double p[3]) const;
    // Without truncation (screen Y of a fit, tests).
    std::array<double, 3> Apply(const double p[3]) const;

private:
    void Compose(const double m[3][4]);
    double m_[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
};

// The eight stock corners c0..c7 (bottom X max/Y max, X max/Y min, X min/Y
// min, X min/Y max, then the same at the top).
std::array<std::array<double, 3>, 8> stock_corners(const VerifySettings& settings);
// The twelve edges as pairs of corner numbers (edge k is entry k - 1).
const std::array<std::array<int, 2>, 12>& stock_edges();
// Edge numbers (1..12) hidden for the view angles: the three meeting at the
// corner that faces away.
std::array<int, 3> hidden_stock_edges(double theta, double phi);

}  // namespace verify
