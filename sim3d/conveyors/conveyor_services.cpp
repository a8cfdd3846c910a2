/*
 * Connects the conveyor code to the scene and object hooks. Placing, loading, saving and deletion
 * take over their hooks outright, while the two reset hooks are chained so that a handler already
 * installed still runs. Installing again just sets the same functions and adds no second link.
 */
#include "sim3d/conveyors/conveyor_services.h"

#include <cstring>

#include "sim3d/conveyors/connections.h"
#include "sim3d/conveyors/conveyor_files.h"
#include "sim3d/conveyors/conveyor_placing.h"
#include "sim3d/conveyors/conveyor_state.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/scene_hooks.h"
#include "sim3d/objects/object_hooks.h"
#include "sim3d/objects/object_records.h"

namespace ko3d {
namespace {

using ResetHook = std::function<void(SimWindowContext&)>;

// A reset hook other parts may hold too: ours runs after theirs, and a
// second install finds ours already there.
struct ChainedReset {
    ResetHook previous;
    void (*ours)(SimWindowContext&);
    void operator()(SimWindowContext& context) const {
        if (previous) previous(context);
        ours(context);
    }
};

void chain(ResetHook& hook, void (*ours)(SimWindowContext&)) {
    // Looks at the outermost link only; an empty hook has no target and gets wrapped.
    if (const ChainedReset* chained = hook.target<ChainedReset>(); chained && chained->ours == ours) return;
    hook = ChainedReset{hook, ours};
}

bool destroy_own_object(RwClump clump) {
    // DestroyConveyer frees this record, so it must not be read after that call.
    const koObjectData* record = ObjectRecord(clump);
    SimWindowContext* context = CurrentContext();
    // The type has to be exactly "CNV"; the bound covers a field without an ending zero. False
    // means the clump was left untouched.
    if (!record || !context || std::strncmp(record->type, "CNV", sizeof record->type) != 0) return false;
    DestroyConveyer(clump, *context);
    return true;
}

}  // namespace

void InstallConveyorServices() {
    SceneHooks& hooks = scene_hooks();
    hooks.placeConveyor = PlaceConveyer;
    hooks.loadConveyers = [](SimWindowContext& context, const std::string& file) { LoadConveyers(context, file); };
    hooks.saveConveyers = [](SimWindowContext& context, const std::string& file) { SaveConveyers(context, file); };
    object_hooks().destroyOwnObject = destroy_own_object;
    chain(hooks.freeSceneDevices, ForgetConnectionDisplay);
    chain(hooks.clearSceneLists, ClearConveyorSlots);
}

}  // namespace ko3d
