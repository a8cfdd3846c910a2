/*
 * Holds one lazily made state per render window, keyed by the window's address.
 */
#include "sim3d/line/line_state.h"

#include <map>
#include <memory>

namespace ko3d {
namespace {

std::map<const SimWindowContext*, std::unique_ptr<LineState>>& states() {
    static std::map<const SimWindowContext*, std::unique_ptr<LineState>> all;
    return all;
}

}  // namespace

LineState& line_state(SimWindowContext& context) {
    std::unique_ptr<LineState>& state = states()[&context];
    if (!state) state = std::make_unique<LineState>();
    return *state;
}

void ClearLineRobots(SimWindowContext& context) { line_state(context).robots = CimRobotTable{}; }

// Without this, a later window at the same address would take over the old settings and robots.
void ForgetLineState(SimWindowContext& context) { states().erase(&context); }

}  // namespace ko3d
