/*
 * Turns the mouse messages of a view into camera, light and object changes. On3DMouseMessage hands
 * a message to its handler: a press stores the start point and kind of drag in the CameraView,
 * moves apply the distance since the stored point and advance it, and the release ends the drag.
 * The left button obeys the view's nextClickMode: 9 and 10 drag from the press on, while several
 * others act on release, some through hooks that may be unset. The host learns of grasps and
 * clicks by posted messages.
 */
#include "sim3d/scene/mouse_navigation.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/host_replies.h"
#include "sim3d/engine/protocol_codes.h"
#include "sim3d/engine/scene_hooks.h"
#include "sim3d/objects/object_records.h"
#include "sim3d/objects/scene_objects_api.h"
#include "sim3d/objects/scene_picking.h"
#include "sim3d/scene/camera_navigation.h"
#include "sim3d/scene/object_transforms.h"

namespace ko3d {
namespace {

// Values of CameraView::dragKind; 0 means that no right-button drag is working.
constexpr int kDragLight = 1, kDragCamera = 2;
constexpr double kPanPixelsPerDistance = 600.0;
constexpr float kLowestPanHeight = 0.1f;

// Camera drags update the picture on every n-th move, n the redraw delay;
// the count is the process's, as the windows share one mouse.
int& camera_moves() {
    static int moves = 0;
    return moves;
}

void cursor(CameraView& view, const char* name) { scene_views().set_cursor(view, name); }

void pan_camera(SimWindowContext& context, CameraView& view, int x, int y) {
    const RwCamera camera = view.camera;
    if (!camera) return;
    const float k = static_cast<float>(view.FixedDistance / kPanPixelsPerDistance);
    RwVCMoveCamera(camera, static_cast<float>(view.leftPoint[0] - x) * k, 0, 0);
    RwBeginCameraUpdate(camera, nullptr);
    RwClearCameraViewport(camera);
    RwEndCameraUpdate(camera);
    RwV3d at;
    RwGetCameraPosition(camera, &at);
    RwV3d up;
    RwGetCameraLookUp(camera, &up);
    const float step = static_cast<float>(y - view.leftPoint[1]) * k;
    // The height is worked out before the move, as up.y * step is the vertical part of a step
    // along the camera's up direction. A step that would end below 0.1 is dropped whole, while the
    // sideways part already made stays.
    if (at.y + up.y * step >= kLowestPanHeight) RwVCMoveCamera(camera, 0, step, 0);
    RwGetCameraPosition(camera, &at);
    RwV3d ahead;
    RwGetCameraLookAt(camera, &ahead);
    // The target must stay FixedDistance ahead along the view direction, or it would still name
    // the point looked at before the pan.
    view.Target[0] = at.x + view.FixedDistance * ahead.x;
    view.Target[1] = at.y + view.FixedDistance * ahead.y;
    view.Target[2] = at.z + view.FixedDistance * ahead.z;
    scene_views().render_view(context, view);
}

// One pixel turns the light by one degree: dx about the vertical axis first, then dy about the x
// axis. The turn is added to the light's present transform, so successive moves build up.
void turn_light(SimWindowContext& context, int dx, int dy) {
    if (!context.light) return;
    const RwMatrix m = RwCreateMatrix();
    RwRotateMatrix(m, 0, 1, 0, static_cast<float>(dx), rwREPLACE);
    RwRotateMatrix(m, 1, 0, 0, static_cast<float>(dy), rwPOSTCONCAT);
    RwTransformLight(context.light, m, rwPOSTCONCAT);
    RwDestroyMatrix(m);
}

// Half a degree of yaw per pixel sideways and 0.01 units of distance per pixel down: a move of 40
// by 40 takes 20 degrees off the angle and adds 0.4 to the distance.
void turn_camera(SimWindowContext& context, CameraView& view, int dx, int dy) {
    view.CameraYAngle -= 0.5f * static_cast<float>(dx);
    view.FixedDistance += 0.01f * static_cast<float>(dy);
    if (view.FixedDistance < 0) view.FixedDistance = 0.01f;
    // With a floor or land in the scene the backdrop is slid along by the same pixels as the turn.
    if ((context.floorClump || context.landClump) && view.camera) {
        view.backdropOffset[0] += dx;
        RwSetCameraBackdropOffset(view.camera, view.backdropOffset[0], view.backdropOffset[1]);
    }
    // Angle and distance are stored on each move even when the update is skipped, so the next
    // update catches up. A delay of 3 updates on moves 3, 6 and 9; a delay of 0 or less counts as
    // 1, which also keeps the remainder from dividing by zero.
    const int delay = context.redrawDelay > 0 ? context.redrawDelay : 1;
    if (++camera_moves() % delay == 0) scene_views().update_camera(context, view);
}

// A left drag goes before a right one, and without either the move just shows the hover cursor of
// the mode.
void mouse_move(SimWindowContext& context, CameraView& view, int x, int y) {
    const int mode = view.nextClickMode;
    if (view.leftDrag && (mode == 9 || mode == 10)) {
        if (mode == 9) {
            DragObject(context, x - view.leftPoint[0], y - view.leftPoint[1]);
            cursor(view, "LHandClose");
            if (const koObjectData* grasped = ObjectRecord(view.graspedClump))
                host_sink().post_message(context.hostWindow, WM_SIM_OBJECT_GRASPED, 0, grasped->intId);
        } else {
            pan_camera(context, view, x, y);
            cursor(view, "RHandClose");
        }
        // The stored point follows the mouse, so the next move measures its own step and not the
        // whole drag again.
        view.leftPoint[0] = static_cast<std::int16_t>(x);
        view.leftPoint[1] = static_cast<std::int16_t>(y);
        return;
    }
    if (view.rightDrag && view.dragKind != 0) {
        const int dx = x - view.rightDragPoint[0], dy = y - view.rightDragPoint[1];
        if (view.dragKind == kDragLight) {
            turn_light(context, dx, dy);
            scene_views().render_all(context);
            cursor(view, "MoveLight");
        } else {
            turn_camera(context, view, dx, dy);
            cursor(view, "MoveCamera");
        }
        view.rightDragPoint[0] = static_cast<std::int16_t>(x);
        view.rightDragPoint[1] = static_cast<std::int16_t>(y);
        return;
    }
    cursor(view, CursorOfMode(mode));
}

// Modes 9 and 10 start their drag here; for the others the press just stores the point and sets a
// cursor.
void left_down(SimWindowContext& context, CameraView& view, int x, int y) {
    scene_views().capture_mouse(view, true);
    view.leftPoint[0] = static_cast<std::int16_t>(x);
    view.leftPoint[1] = static_cast<std::int16_t>(y);
    const int mode = view.nextClickMode;
    if (mode == 9) {
        SceneHit hit;
        if (!scene_picker().pick(context, view, x, y, hit) || !hit.clump) return;
        // The pick may hit a part deep inside an object, but the record belongs to the root, and
        // the root is what gets dragged. A hit without a record starts no drag.
        const RwClump root = RwGetClumpRoot(hit.clump);
        if (!ObjectRecord(root)) return;
        view.graspedClump = root;
        view.leftDrag = 1;
        cursor(view, "LHandClose");
    } else if (mode == 10) {
        view.leftDrag = 1;
        // Panning by hand ends the follow mode.
        view.follow = 0;
        cursor(view, "RHandClose");
    } else if (mode >= 4 && mode != 9) {
        cursor(view, CursorOfMode(mode));
    }
}

// Capture and drag end first, whatever the mode, so a mode changed during the drag cannot leave
// them set.
void left_up(SimWindowContext& context, CameraView& view, int x, int y) {
    scene_views().capture_mouse(view, false);
    view.leftDrag = 0;
    if (view.graspedClump) {
        view.graspedClump = 0;
        scene_views().render_view(context, view);
    }
    const SceneHooks& hooks = scene_hooks();
    switch (view.nextClickMode) {
    case 2:
        // The mode goes back to 0 only when the conveyor was placed; otherwise the next click can
        // try again.
        if (hooks.placeConveyor && hooks.placeConveyor(context, view, x, y)) view.nextClickMode = 0;
        break;
    case 4:
        if (PickTarget(context, view, x, y)) view.follow = 0;
        break;
    case 5:
        if (SetFollow(context, view, x, y, true)) view.follow = 1;
        break;
    case 6:
    case 7:
    case 8:
        if (hooks.sendRobot) hooks.sendRobot(context, view, view.nextClickMode, x, y);
        break;
    case 9: cursor(view, "LHandOpen"); break;
    case 10: cursor(view, "RHandOpen"); break;
    case 11:
    case 12:
        // An unset hook and a failed one give the same message.
        if (!hooks.sendTool || !hooks.sendTool(context, view, view.nextClickMode, x, y))
            SendLineMessage(&context, "No Workpiece Found!");
        break;
    default: break;  // modes 1 and 3 act on the button's press (object clicks)
    }
}

// Switches the part tagged 10 between off and on; a table without that part is left alone.
void toggle_table_top(SimWindowContext& context, RwClump table) {
    const RwClump top = RwFindTaggedClump(table, 10);
    if (!top) return;
    RwSetHierarchyState(top, RwGetClumpState(top) == rwOFF ? rwON : rwOFF);
    scene_views().render_all(context);
}

// Works on two levels: the tag of the clump hit tells markers and beads apart, and the record of
// its root names the object. The tag branches do not return, so a marker under a recorded object
// reports that object as well.
void left_double_click(SimWindowContext& context, CameraView& view, int x, int y) {
    view.leftPoint[0] = static_cast<std::int16_t>(x);
    view.leftPoint[1] = static_cast<std::int16_t>(y);
    SceneHit hit;
    if (!scene_picker().pick(context, view, x, y, hit) || !hit.clump) return;
    const std::int32_t tag = RwGetClumpTag(hit.clump);
    const RwClump top = RwGetClumpRoot(hit.clump);
    // Path markers carry 1000 plus their number, so tag 1007 is shown as #7. A marker at (0.5,
    // 1.2, -0.3) reads X = 500, Y = 400, Z = -300.
    if (tag >= 1001 && tag <= 1501) {
        RwV3d at;
        RwGetClumpOrigin(hit.clump, &at);
        char line[160];
        // Millimetres in single precision, the robot base 800 mm above the floor.
        const float x = at.x * 1000.0f, y = at.y * 1000.0f - 800.0f, z = at.z * 1000.0f;
        std::snprintf(line, sizeof line, "The path object #%d X = %f Y = %f Z = %f", tag - 1000, static_cast<double>(x),
                      static_cast<double>(y), static_cast<double>(z));
        SendLineMessage(&context, line);
    } else if (tag >= 3001 && tag <= 3501 && scene_hooks().selectWeldBead &&
               scene_hooks().selectWeldBead(context, hit.clump)) {
        // The id is -1 here because the message is about the bead's tag and not about an object.
        host_sink().post_message(context.hostWindow, WM_SIM_OBJECT_CLICKED, static_cast<std::uintptr_t>(tag), -1);
    }
    const koObjectData* record = ObjectRecord(top);
    if (!record) return;
    // The length limit lets the comparison end at the field's size even if the type fills it
    // without a terminator.
    if (std::strncmp(record->type, "WTABLE", sizeof record->type) == 0) toggle_table_top(context, top);
    host_sink().post_message(context.hostWindow, WM_SIM_OBJECT_CLICKED, static_cast<std::uintptr_t>(tag),
                             record->intId);
}

// Control drags the light and goes before Shift; neither key drags the camera. With Shift alone
// dragKind is not set, so mouse_move treats the moves as hovering.
void right_down(CameraView& view, unsigned flags, int x, int y) {
    scene_views().capture_mouse(view, true);
    view.rightDragPoint[0] = static_cast<std::int16_t>(x);
    view.rightDragPoint[1] = static_cast<std::int16_t>(y);
    view.rightDrag = 1;
    if (flags & kKeyControl) {
        view.dragKind = kDragLight;
        cursor(view, "MoveLight");
    } else if (!(flags & kKeyShift)) {
        view.dragKind = kDragCamera;
        cursor(view, "MoveCamera");
    }
}

void right_up(CameraView& view) {
    scene_views().capture_mouse(view, false);
    view.rightDrag = 0;
    if (view.dragKind == kDragLight || view.dragKind == kDragCamera) {
        cursor(view, CursorOfMode(view.nextClickMode));
        view.dragKind = 0;
    } else {
        cursor(view, nullptr);
    }
}

}  // namespace

// Modes 9 and 10 give the open hand; the drag handlers show the closed one in its place while the
// button is down.
const char* CursorOfMode(int mode) {
    switch (mode) {
    case 1:
    case 2: return "CreateObj";
    case 3: return "DeleteObj";
    case 4: return "RedirectCamera";
    case 5: return "FollowMeCamera";
    case 6:
    case 7:
    case 8: return "SendRobot";
    case 9: return "LHandOpen";
    case 10: return "RHandOpen";
    case 11:
    case 12: return "SendTool";
    default: return nullptr;
    }
}

int On3DMouseMessage(SimWindowContext& context, CameraView& view, unsigned message, unsigned flags, int x, int y) {
    // Coordinates can be negative while the mouse is captured outside the window. The cast
    // restores the sign of a 16-bit value passed unsigned: 65531 becomes -5.
    x = static_cast<std::int16_t>(x);
    y = static_cast<std::int16_t>(y);
    switch (message) {
    case kMouseMove: mouse_move(context, view, x, y); break;
    case kLeftButtonDown: left_down(context, view, x, y); break;
    case kLeftButtonUp: left_up(context, view, x, y); break;
    case kLeftDoubleClick: left_double_click(context, view, x, y); break;
    case kRightButtonDown: right_down(view, flags, x, y); break;
    case kRightButtonUp: right_up(view); break;
    default: break;
    }
    return 0;
}

// The key is looked up in the current context alone; without a context or a matching view the
// message is dropped.
int SimOn3DMouseMessage(WindowId key, unsigned message, unsigned flags, int x, int y) {
    SimWindowContext* context = CurrentContext();
    CameraView* view = context ? ViewOfKey(*context, key) : nullptr;
    if (view) On3DMouseMessage(*context, *view, message, flags, x, y);
    return 0;
}

}  // namespace ko3d
