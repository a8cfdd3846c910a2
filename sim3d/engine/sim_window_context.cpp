/*
 * Maps a mode number to its fixed name; a number without a case, such as 0 or 6, gives an empty
 * string, not null.
 */
#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

const char* mode_name(int mode) {
    switch (mode) {
    case kModeTovrana: return "Tovrana";
    case kModeKelvast: return "Kelvast";
    case kModeCimSimulation: return "CIMSimulation";
    case kModeCellSimulation: return "CellSimulation";
    case kModeProcessControl: return "ProcessControl";
    default: return "";
    }
}

}  // namespace ko3d
