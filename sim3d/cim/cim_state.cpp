/*
 * Keeps one CimState per window, found by the context's address, and moves palette words in and
 * out of a control point's lineWords.
 */
#include "sim3d/cim/cim_state.h"

#include <cstring>
#include <map>
#include <memory>

namespace ko3d {
namespace {

std::map<const SimWindowContext*, std::unique_ptr<CimState>>& states() {
    static std::map<const SimWindowContext*, std::unique_ptr<CimState>> all;
    return all;
}

}  // namespace

// The state lives on the heap, so the reference survives other windows being added and ends only
// with ForgetCimState.
CimState& cim_state(SimWindowContext& context) {
    std::unique_ptr<CimState>& state = states()[&context];
    if (!state) state = std::make_unique<CimState>();
    return *state;
}

void ForgetCimState(SimWindowContext& context) { states().erase(&context); }

// Offsets and sizes must match those in WritePointWords.
PointWords ReadPointWords(const ConveyerControlPoint& point) {
    PointWords w;
    std::memcpy(&w.height, point.lineWords, 4);
    std::memcpy(&w.palette, point.lineWords + 4, 4);
    std::memcpy(&w.stopped, point.lineWords + 8, 2);
    return w;
}

void WritePointWords(ConveyerControlPoint& point, const PointWords& w) {
    std::memcpy(point.lineWords, &w.height, 4);
    std::memcpy(point.lineWords + 4, &w.palette, 4);
    std::memcpy(point.lineWords + 8, &w.stopped, 2);
}

}  // namespace ko3d
