/*
 * Keeps the single set of hooks that callers share, built on first use.
 */
#include "sim3d/engine/scene_hooks.h"

namespace ko3d {

SceneHooks& scene_hooks() {
    static SceneHooks hooks;
    return hooks;
}

}  // namespace ko3d
