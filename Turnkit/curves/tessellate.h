#pragma once
// Turns curves into points, delivered in batches of at most 50 to a
// callback: plainly by a chord tolerance, or, when the curve is much larger
// than the visible window, skipping what lies outside the window.

#include <optional>

#include "Turnkit/curves/curve.h"

namespace turnkit {

inline constexpr int kBatchSize = 50;

using BatchCallback = void (*)(const Vec2* points, int count, void* user);

struct TessellationWindow {
    Vec2 centre;
    double measure = 0.0;  // twice the sum of the absolute half-axis components
};

// Runs batches until the curve is finished. A range end before its start
// runs the curve backwards.
void tessellate(const Curve* curve, std::optional<double> start, std::optional<double> end, double chord_tolerance,
                const TessellationWindow& window, BatchCallback callback, void* user);

// The number of steps a plain tessellation splits an arc of chord length
// `chord` and bulge `k` into.
int arc_step_count(double chord, double k, double chord_tolerance);

}  // namespace turnkit
