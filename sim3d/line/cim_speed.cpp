/*
 * Scales robot move times by a whole-number factor taken from a command or from the scene file.
 */
#include "sim3d/line/cim_speed.h"

#include "platform/profile/profile.h"
#include "sim3d/line/line_state.h"

namespace ko3d {
namespace {

int& speed_factor() {
    static int factor = 0;
    return factor;
}

// Dividing the base time keeps repeated calls from compounding: 2000 ms at factor 4 gives 500,
// then at factor 2 gives 1000. Nodes already queued keep their times.
int scale_moves(SimWindowContext& context, int factor) {
    if (factor == 0) return 0;
    CimRobotTable& table = line_state(context).robots;
    for (int i = 0; i < table.count; ++i) {
        CimRobotEntry& e = table.entries[static_cast<std::size_t>(i)];
        e.timePerMove = static_cast<std::int32_t>(static_cast<float>(e.baseTimePerMove) / static_cast<float>(factor));
    }
    return 1;
}

}  // namespace

int CimSetSpeed(SimWindowContext& context, int, int factor) {
    // A factor of 0 is refused whole: OPEN divides by the factor it reads.
    if (factor == 0) return 0;
    speed_factor() = factor;
    return scale_moves(context, factor);
}

int CimGetSpeed(SimWindowContext& context, int) {
    // A missing Speed entry counts as 1 and restores the base times.
    return scale_moves(context, platform::get_private_profile_int("General", "Speed", 1, context.sceneFile));
}

int CimSpeedFactor() { return speed_factor(); }

}  // namespace ko3d
