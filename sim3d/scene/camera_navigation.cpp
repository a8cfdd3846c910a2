/*
 * Steers the cameras of the main view and the extra views. The entry points with a window key
 * fetch the current context, turn the key into a view and return 0 when either is absent; the
 * others take context and view from their caller. They all work on the same fields of CameraView:
 * two angles, a distance, a target, the scroll position and the follow and click state. Changing
 * those fields does not move a camera by itself, so a change ends in an update through the scene
 * view hooks. ReadCameraSection leaves that update to its caller. Picking a target also passes
 * through the scene picker, with the first machine's enclosure hidden meanwhile.
 */
#include "sim3d/scene/camera_navigation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

#include "platform/profile/profile.h"
#include "platform/profile/text_convert.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/scene_hooks.h"
#include "sim3d/objects/object_records.h"
#include "sim3d/objects/scene_picking.h"

namespace ko3d {
namespace {

constexpr float kTopViewAngle = 89.9f;
// Target height after a click on the floor, used in place of the height of the hit itself.
constexpr float kFloorTargetHeight = 0.1f;

// Visits the main view first, then the extra views in list order. The callback must not add or
// remove extra views, since that would invalidate the running loop.
template <class Each>
void for_each_view(SimWindowContext& context, Each each) {
    each(context.mainView);
    for (CameraView& view : context.extraViews) each(view);
}

void update(SimWindowContext& context, CameraView& view) { scene_views().update_camera(context, view); }

// Sets the bar from the angle, the reverse of On3DVScroll. Only the bar is clamped to 0..100: an
// angle beyond its ends stays in the view while the bar rests at the end.
void scroll_to_angle(CameraView& view) {
    view.scrollPosition = std::clamp(scroll_of_camera_angle(view.CameraAngle), 0, 100);
    scene_views().show_scroll_bar(view, view.scrollPosition);
}

bool has_ground(const SimWindowContext& context) { return context.floorClump || context.landClump; }

// The backdrop follows the pitch, so the horizon stays where the land meets it.
void follow_backdrop_pitch(SimWindowContext& context, CameraView& view) {
    if (!has_ground(context) || !view.camera) return;
    // Ten backdrop units per unit of angle, cut toward zero: an angle of 12.34 gives 123.
    view.backdropOffset[1] = static_cast<int>(10 * view.CameraAngle);
    RwSetCameraBackdropOffset(view.camera, view.backdropOffset[0], view.backdropOffset[1]);
}

// The part of an object's model that closes the machine in.
void show_enclosure_part(RwClump object, int tag, int hide) {
    if (const RwClump part = RwFindTaggedClump(object, tag)) RwSetHierarchyState(part, hide ? rwOFF : rwON);
}

// Empty for a null clump or one without a record, so callers can compare the result with type
// names without checking first. The length is bounded by the array because a type that fills it
// has no terminator.
std::string record_type(RwClump clump) {
    const koObjectData* record = clump ? ObjectRecord(clump) : nullptr;
    return record ? std::string(record->type, strnlen(record->type, sizeof record->type)) : std::string();
}

// Returns the number of the polygon's vertex closest to a point in world space. Vertices are
// stored in the clump's own frame, so each goes through the clump's matrix before it is measured.
// At most 64 vertices are looked at, and 1 is the answer when the polygon yields none.
int nearest_vertex(RwPolygon polygon, RwClump clump, const RwV3d& point) {
    int numbers[64];
    const int count = std::min(RwGetPolygonNumVertices(polygon), 64);
    if (count <= 0 || !RwGetPolygonVertices(polygon, numbers, count)) return 1;
    const RwMatrix ltm = RwCreateMatrix();
    RwGetClumpLTM(clump, ltm);
    int best = numbers[0];
    float bestDistance = 1e30f;
    for (int i = 0; i < count; ++i) {
        RwV3d local, world;
        RwGetClumpVertex(clump, numbers[i], &local);
        RwTransformPoint(&local, ltm, &world);
        const float dx = world.x - point.x, dy = world.y - point.y, dz = world.z - point.z;
        // Squared distances order the vertices just as real ones would, so no root is taken. On a
        // tie the earlier vertex wins.
        const float d = dx * dx + dy * dy + dz * dz;
        if (d < bestDistance) {
            bestDistance = d;
            best = numbers[i];
        }
    }
    RwDestroyMatrix(ltm);
    return best;
}

// The numbers after a command's word; none at all when one of them is beyond
// what a float holds, so that the command is refused as a short one is and
// the view keeps its camera.
std::vector<float> floats_after_word(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::string word;
    in >> word;
    std::vector<float> values;
    while (in >> word) {
        const double value = platform::strtod_c(word);
        // Written as a negated comparison so that a NaN, which compares false with everything, is
        // refused too. A word such as 1e39 exceeds the float range and empties the whole result.
        if (!(std::fabs(value) <= std::numeric_limits<float>::max())) return {};
        values.push_back(static_cast<float>(value));
    }
    return values;
}

}  // namespace

// The pointer may lead into the extraViews vector, so it must not be kept across a change of that
// list.
CameraView* ViewOfKey(SimWindowContext& context, WindowId key) {
    if (key == 0 || key == context.hostWindow) return &context.mainView;
    for (CameraView& view : context.extraViews) {
        if (view.window == key) return &view;
    }
    return nullptr;
}

// Ends following, dragging, grasping and any pending click mode, and resets the cursor. Angles,
// distance and target are left alone, so the picture does not jump and no camera update is needed.
void EscapeView(CameraView& view) {
    view.follow = 0;
    view.followedClump = 0;
    view.followedVertex = 0;
    view.followedPartId = 0;
    view.leftDrag = view.rightDrag = 0;
    view.dragKind = 0;
    view.graspedClump = 0;
    view.nextClickMode = 0;
    view.labelMode = 0;
    view.originFlag = 0;
    view.reserved = 0;
    scene_views().set_cursor(view, nullptr);
}

void EscapeAllViews(SimWindowContext& context) {
    for_each_view(context, [](CameraView& view) { EscapeView(view); });
}

int SimEscape(WindowId key) {
    SimWindowContext* context = CurrentContext();
    CameraView* view = context ? ViewOfKey(*context, key) : nullptr;
    if (!view) return 0;
    EscapeView(*view);
    return 1;
}

int SimEscapeAll() {
    SimWindowContext* context = CurrentContext();
    if (!context) return 0;
    EscapeAllViews(*context);
    return 1;
}

int SimSetNextClick(WindowId key, int mode) {
    SimWindowContext* context = CurrentContext();
    CameraView* view = context ? ViewOfKey(*context, key) : nullptr;
    if (!view) return 0;
    view->nextClickMode = mode;
    return 1;
}

int SimSetNextClickAll(int mode) {
    SimWindowContext* context = CurrentContext();
    if (!context) return 0;
    for_each_view(*context, [&](CameraView& view) { view.nextClickMode = mode; });
    return 1;
}

// 0 stands both for no pending mode and for a key that names no view.
int SimGetNextClick(WindowId key) {
    SimWindowContext* context = CurrentContext();
    CameraView* view = context ? ViewOfKey(*context, key) : nullptr;
    return view ? view->nextClickMode : 0;
}

void CameraTopView(SimWindowContext& context, CameraView& view) {
    view.CameraAngle = kTopViewAngle;
    view.CameraYAngle = 0;
    // The longer floor side sets the distance: a floor of 20 by 12 is viewed from 20.
    view.FixedDistance = std::max(context.floorSize[0], context.floorSize[1]);
    view.Target[0] = view.Target[1] = view.Target[2] = 0;
    view.scrollPosition = 0;
    scene_views().show_scroll_bar(view, 0);
    view.follow = 0;
    update(context, view);
}

int SimCameraTopView(WindowId key) {
    SimWindowContext* context = CurrentContext();
    CameraView* view = context ? ViewOfKey(*context, key) : nullptr;
    if (!view) return 0;
    CameraTopView(*context, *view);
    return 1;
}

int SimCameraTopViewAll() {
    SimWindowContext* context = CurrentContext();
    if (!context) return 0;
    for_each_view(*context, [&](CameraView& view) { CameraTopView(*context, view); });
    return 1;
}

// Turns a scroll bar event into a pitch. The position argument counts only for kThumbTrack; an
// unknown code returns 0 before anything is changed.
int On3DVScroll(SimWindowContext& context, CameraView& view, int code, int position) {
    int next = view.scrollPosition;
    switch (code) {
    case kLineUp: next -= 1; break;
    case kLineDown: next += 1; break;
    case kPageUp: next -= 5; break;
    case kPageDown: next += 5; break;
    case kThumbTrack: next = position; break;
    default: return 0;
    }
    // Clamping comes before the angle is derived, so steps past an end stop there: page down from
    // 98 gives 103 and then 100.
    view.scrollPosition = std::clamp(next, 0, 100);
    view.CameraAngle = camera_angle_of_scroll(view.scrollPosition);
    follow_backdrop_pitch(context, view);
    update(context, view);
    scene_views().show_scroll_bar(view, view.scrollPosition);
    return 1;
}

int SimOn3DVScroll(WindowId key, int code, int position) {
    SimWindowContext* context = CurrentContext();
    CameraView* view = context ? ViewOfKey(*context, key) : nullptr;
    return view ? On3DVScroll(*context, *view, code, position) : 0;
}

void SetViewCamera(SimWindowContext& context, CameraView& view, const float values[6]) {
    view.CameraAngle = values[0];
    view.CameraYAngle = values[1];
    view.FixedDistance = values[2];
    // Elements 3 to 5 are the target; the first three are pitch, Y angle and distance, in that
    // order.
    std::copy(values + 3, values + 6, view.Target);
    scroll_to_angle(view);
    update(context, view);
}

int SimSetCameraPos(const CameraPosData& data) {
    SimWindowContext* context = CurrentContext();
    CameraView* view = context ? ViewOfKey(*context, static_cast<WindowId>(data.viewKey)) : nullptr;
    if (!view) return 0;
    const float values[6] = {data.CameraAngle, data.CameraYAngle, data.FixedDistance,
                             data.Target[0],   data.Target[1],    data.Target[2]};
    SetViewCamera(*context, *view, values);
    return 1;
}

// The caller fills in viewKey; the other fields are written only when it names a view.
int SimGetCameraPos(CameraPosData& data) {
    SimWindowContext* context = CurrentContext();
    CameraView* view = context ? ViewOfKey(*context, static_cast<WindowId>(data.viewKey)) : nullptr;
    if (!view) return 0;
    data.CameraAngle = view->CameraAngle;
    data.CameraYAngle = view->CameraYAngle;
    data.FixedDistance = view->FixedDistance;
    std::copy(view->Target, view->Target + 3, data.Target);
    return 1;
}

int SimRenderView(WindowId key, int width, int height) {
    SimWindowContext* context = CurrentContext();
    CameraView* view = context ? ViewOfKey(*context, key) : nullptr;
    if (!view) return 0;
    // Only the main view of an active context is resized here; the viewport is set for whichever
    // view the key names.
    if (view == &context->mainView && context->active) scene_views().resize_view(*context, *view, width, height);
    scene_views().set_viewport(*view, width, height);
    scene_views().render_view(*context, *view);
    return 1;
}

// Missing keys fall back to a pitch of 90, a Y angle of 0, a distance of 8 and the origin as
// target. The camera itself is not updated, so the caller has to do that.
void ReadCameraSection(CameraView& view, const std::string& file, const std::string& section) {
    constexpr std::size_t kValueBuffer = 260;
    auto value = [&](const char* key, const char* fallback) {
        return platform::get_private_profile_string(section, key, fallback, file, kValueBuffer);
    };
    view.CameraAngle = static_cast<float>(platform::strtod_c(value("CameraAngle", "90.0")));
    view.CameraYAngle = static_cast<float>(platform::strtod_c(value("CameraYAngle", "0.0")));
    view.FixedDistance = static_cast<float>(platform::strtod_c(value("FixedDistance", "8.0")));
    std::istringstream target(value("Target", "0.0 0.0 0.0"));
    float t[3] = {0, 0, 0};
    for (float& v : t) {
        std::string word;
        // A short target keeps zeros for the rest: "1.5 2" becomes 1.5, 2, 0.
        if (target >> word) v = static_cast<float>(platform::strtod_c(word));
    }
    std::copy(t, t + 3, view.Target);
    scroll_to_angle(view);
}

// Replaces the whole list of extra views. The old views are released before the list is cleared,
// while their entries still exist. A null list or a count of 0 just leaves no extra views.
int SimSetHwndList(const WindowId* windows, int count) {
    SimWindowContext* context = CurrentContext();
    if (!context) return 0;
    for (CameraView& view : context->extraViews) scene_views().release_view(view);
    context->extraViews.clear();
    for (int i = 0; i < count && windows; ++i) {
        CameraView view;
        view.window = windows[i];
        // A window that gets no camera is left out of the list, so every listed view has gone
        // through create_view_camera successfully.
        if (!scene_views().create_view_camera(view)) continue;
        if (context->environment.backdrop) RwSetCameraBackdrop(view.camera, context->environment.backdrop);
        context->extraViews.push_back(view);
        // Taken after the push, because growing the vector may move its elements.
        CameraView& added = context->extraViews.back();
        CameraTopView(*context, added);
        // The section number follows the place in the host's list, not in extraViews. If the
        // second of three windows is left out, the third becomes the second extra view but still
        // reads Camera3.
        ReadCameraSection(added, context->sceneFile, "Camera" + std::to_string(i + 1));
        update(*context, added);
    }
    return 1;
}

// Adds to the main view's values instead of replacing them: with a pitch of 30 and a distance of
// 8, "MOVECAMERA 5 0 -1" gives 35 and 7. Any count other than three numbers is refused.
int MoveCameraCommand(SimWindowContext& context, std::string_view text) {
    const std::vector<float> v = floats_after_word(text);
    if (v.size() != 3) return 0;
    CameraView& view = context.mainView;
    view.CameraAngle += v[0];
    view.CameraYAngle += v[1];
    view.FixedDistance += v[2];
    update(context, view);
    return 1;
}

int SetCameraPosCommand(SimWindowContext& context, std::string_view text) {
    const std::vector<float> v = floats_after_word(text);
    // A key beyond any integer names no view.
    if (v.size() != 7 || !(std::fabs(v[0]) < 0x1p62f)) return 0;
    // The bound checked above keeps this cast within the integer's range. A fraction is dropped,
    // so 2.9 names view 2.
    const auto key = static_cast<std::int64_t>(v[0]);
    CameraView* view = nullptr;
    // Small keys count the extra views from 1; everything else is tried as a window key. With two
    // extra views, 2 is the second one, while 5 is looked up as a window and 0 is the main view.
    if (key >= 1 && static_cast<std::size_t>(key) <= context.extraViews.size())
        view = &context.extraViews[static_cast<std::size_t>(key - 1)];
    else
        view = ViewOfKey(context, static_cast<WindowId>(key));
    if (!view) return 0;
    // Skips the key, so the six values after it line up with SetViewCamera's order.
    SetViewCamera(context, *view, v.data() + 1);
    return 1;
}

// Works only in cell simulation mode with the robot hook set. The tags depend on the machine's
// type, and a type not listed here, or no machine at all, changes nothing. A QXM has three parts
// to switch: 18, 11 and 40.
void HideCncEnclosure(SimWindowContext& context, int hide) {
    if (engine().mode != kModeCellSimulation || !scene_hooks().firstCellRobot) return;
    const RwClump machine = scene_hooks().firstCellRobot(context);
    const std::string type = record_type(machine);
    if (type == "1000VDR" || type == "TARKROUTER" || type == "QXM" || type == "QXT")
        show_enclosure_part(machine, 18, hide);
    if (type == "3000VDK") show_enclosure_part(machine, 65, hide);
    if (type == "PELLION") show_enclosure_part(machine, 32, hide);
    if (type == "SVDR") show_enclosure_part(machine, 23, hide);
    if (type == "QXM") {
        show_enclosure_part(machine, 11, hide);
        show_enclosure_part(machine, 40, hide);
    }
}

int PickTarget(SimWindowContext& context, CameraView& view, int x, int y) {
    // With the enclosure off, the click can reach what stands inside the machine.
    HideCncEnclosure(context, 1);
    SceneHit hit;
    const bool picked = scene_picker().pick(context, view, x, y, hit);
    // Comes before the result is examined, so that a miss cannot return with the enclosure still
    // hidden.
    HideCncEnclosure(context, 0);
    // Land counts as a miss, and the view keeps its old target and followed clump.
    if (!picked || !hit.clump || hit.clump == context.landClump) return 0;
    view.Target[0] = hit.point.x;
    view.Target[1] = hit.clump == context.floorClump ? kFloorTargetHeight : hit.point.y;
    view.Target[2] = hit.point.z;
    view.followedClump = hit.clump;
    view.followedVertex = hit.polygon ? nearest_vertex(hit.polygon, hit.clump, hit.point) : 1;
    // The hit may be a joint deep in a model, so the record is looked up at the root. Only a root
    // of type PART gives a part id; otherwise the id is 0.
    const RwClump root = RwGetClumpRoot(hit.clump);
    const koObjectData* record = ObjectRecord(root);
    view.followedPartId = record && record_type(root) == "PART" ? record->extId : 0;
    update(context, view);
    return 1;
}

int SetFollow(SimWindowContext& context, CameraView& view, int x, int y, bool on) {
    if (!on) {
        view.follow = 0;
        return 1;
    }
    // Forgets the earlier clump before picking, so a click that misses returns 0 with no clump
    // followed. Switching off, by contrast, clears just the flag.
    view.followedClump = 0;
    return PickTarget(context, view, x, y);
}

}  // namespace ko3d
