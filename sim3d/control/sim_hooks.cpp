/*
 * Holds the single hook table of the process, created empty on first use and handed out by
 * reference, so that an assignment reaches all users at once.
 */
#include "sim3d/control/sim_hooks.h"

namespace ko3d {

SimHooks& sim_hooks() {
    static SimHooks hooks;
    return hooks;
}

}  // namespace ko3d
