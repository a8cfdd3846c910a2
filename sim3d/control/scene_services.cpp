/*
 * Fills the hook table of the render windows with the scene loader, Esc, scrolling, mouse
 * navigation and the demonstration script. InstallSceneServices has to run before the windows can
 * react to these, as an empty hook is skipped.
 */
#include "sim3d/control/scene_services.h"

#include "sim3d/control/object_clicks.h"
#include "sim3d/control/sim_hooks.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/objects/object_hooks.h"
#include "sim3d/scene/camera_navigation.h"
#include "sim3d/scene/demo_script.h"
#include "sim3d/scene/mouse_navigation.h"
#include "sim3d/scene/object_transforms.h"
#include "sim3d/scene/scene_commands.h"
#include "sim3d/scene/scene_files.h"

namespace ko3d {
namespace {

// Creation and deletion clicks act on the press; navigation takes the rest.
void view_mouse(SimWindowContext& context, CameraView& view, unsigned message, unsigned flags, int x, int y) {
    // Object clicks see each message first, including those that MouseInputDropped then keeps from
    // navigation.
    HandleObjectClick(context, view, message, flags, x, y);
    if (MouseInputDropped(context)) return;
    On3DMouseMessage(context, view, message, flags, x, y);
}

}  // namespace

void InstallSceneServices() {
    InstallSceneCommands();
    SimHooks& hooks = sim_hooks();
    hooks.loadScene = [](SimWindowContext& context, const std::string& file) {
        // SimLoad3DFile takes only the file name and loads into the current context, so the given
        // one must be selected first.
        SetCurrentContext(&context);
        return SimLoad3DFile(file);
    };
    hooks.escapeAll = EscapeAllViews;
    hooks.verticalScroll = [](SimWindowContext& context, CameraView& view, int code, int position) {
        On3DVScroll(context, view, code, position);
    };
    hooks.mouseMessage = view_mouse;
    hooks.demoScriptOpen = IsDemoScriptOpen;
    // Set only when still empty, so a handler installed earlier stays; the hooks around it are
    // overwritten on each call.
    if (!object_hooks().linkWeldStation) object_hooks().linkWeldStation = LinkWeldStation;
    hooks.stepDemoScript = StepDemoScript;
}

}  // namespace ko3d
