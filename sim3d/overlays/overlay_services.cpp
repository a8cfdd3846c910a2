/*
 * Switches labels, origin axes and show-text on the views and renders after each change, and ties
 * the envelope to the scene's reset and to its robot's moves. The Sim functions work on the
 * current window and return 0 without one, while the SetView functions are given their window and
 * view. InstallOverlayServices has to run before resets and moves can reach the envelope.
 */
#include "sim3d/overlays/overlay_services.h"

#include <functional>

#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/envelope_follow.h"
#include "sim3d/engine/object_lookup.h"
#include "sim3d/engine/scene_hooks.h"
#include "sim3d/objects/object_records.h"
#include "sim3d/overlays/envelope.h"

namespace ko3d {
namespace {

using ResetHook = std::function<void(SimWindowContext&)>;

// The envelope has no record, so the scene's reset would leave it behind.
struct DropEnvelopeAfter {
    ResetHook previous;
    void operator()(SimWindowContext& context) const {
        // The earlier hook may be empty, and calling an empty std::function would throw.
        if (previous) previous(context);
        DestroyEnvelope(context);
    }
};

}  // namespace

void InstallOverlayServices() {
    ResetHook& hook = scene_hooks().freeSceneDevices;
    // The type check keeps a repeated install from wrapping the hook in itself. The old hook is
    // copied into the wrapper before being replaced, so its work still runs.
    if (!hook.target<DropEnvelopeAfter>()) hook = DropEnvelopeAfter{hook};
    SetEnvelopeRebuild(RebuildEnvelope);
}

short SetViewLabel(SimWindowContext& context, CameraView& view, int mode) {
    view.labelMode = mode;
    scene_views().render_view(context, view);
    return 1;
}

short SetViewOrigin(SimWindowContext& context, CameraView& view, int show) {
    view.originFlag = show;
    scene_views().render_view(context, view);
    return 1;
}

short SimSetLabelAll(int mode) {
    SimWindowContext* context = CurrentContext();
    if (!context) return 0;
    // The main view is held apart from the extra views, so it is set separately; one render_all
    // then covers the change.
    context->mainView.labelMode = mode;
    for (CameraView& view : context->extraViews) view.labelMode = mode;
    scene_views().render_all(*context);
    return 1;
}

short SimGetObjectShowText(int intId) {
    SimWindowContext* context = CurrentContext();
    const koObjectData* record = context ? ObjectRecord(FindObjectByIntID(*context, intId)) : nullptr;
    // A result of 0 can mean switched off, no such object or no current window.
    return record ? static_cast<short>(record->showText) : 0;
}

short SimSetObjectShowText(int intId, int value) {
    SimWindowContext* context = CurrentContext();
    koObjectData* record = context ? ObjectRecord(FindObjectByIntID(*context, intId)) : nullptr;
    if (!record) return 0;
    record->showText = value;
    scene_views().render_all(*context);
    return 1;
}

}  // namespace ko3d
