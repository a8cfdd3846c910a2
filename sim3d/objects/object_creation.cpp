// Staging a new object and creating it at a click or at a location.
#include <cstring>
#include <string>

#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/object_lookup.h"
#include "sim3d/engine/protocol_codes.h"
#include "sim3d/engine/sim_message.h"
#include "sim3d/objects/kinematics_table.h"
#include "sim3d/objects/object_catalogue.h"
#include "sim3d/objects/object_hooks.h"
#include "sim3d/objects/builder_support.h"
#include "sim3d/objects/object_records.h"
#include "sim3d/objects/scene_objects_api.h"
#include "sim3d/objects/scene_picking.h"
#include "sim3d/objects/weld_jig.h"

namespace ko3d {
namespace {

// Types whose record measures are their size: staging keeps their scale.
bool keeps_scale(std::string_view type) {
    // Matched whole and case-sensitive. A type missing from this list is staged with scale 1, 1,
    // 1, unless its slide length is above 0.01.
    static constexpr std::string_view kSized[] = {
        "MILL_S", "LATH_S", "MILL_M", "LATH_M", "MILL_L", "LATH_L", "GENTRY", "CYLINDER", "HCYLINDER", "BOX",
        "BALL",   "SENSOR", "TABLE",  "GRVFDR", "CMM",    "CALPST", "LSM",    "WELDBOX",  "WPLATE1",   "WTABLE"};
    for (std::string_view t : kSized) {
        if (type == t) return true;
    }
    return false;
}

// Tables and the thirteen driver boxes (rows 2..14) carry no label.
bool hides_label(std::string_view type) {
    // An unknown type gives row -1, which lies outside 2..14, so its label stays on.
    const int row = FindObjectType(type);
    return type == "WTABLE" || type == "TABLE" || (row >= 2 && row <= 14);
}

// Mode 1 arms the creation click and 0 disarms it. The views change together, so the drop may
// happen in whichever view is clicked and then ends for the others too.
void set_click_mode_of_all_views(SimWindowContext& context, int mode) {
    context.mainView.nextClickMode = mode;
    for (CameraView& view : context.extraViews) view.nextClickMode = mode;
}

// Where an object may be dropped and where it then stands; false refuses.
// A plate dropped on a free jig position gets that position's marker, which
// is taken only once the plate exists.
bool place_at_click(SimWindowContext& context, const SceneHit& hit, RwV3d& at, RwClump& jigMarker) {
    koObjectData& pending = context.pendingObject;
    // The type field may fill all 32 bytes without a closing zero, so its length is bounded here.
    const std::string type(pending.type, strnlen(pending.type, 32));
    const RwClump root = RwGetClumpRoot(hit.clump);
    koObjectData* clicked = ObjectRecord(root);
    const std::string clickedType = clicked ? std::string(clicked->type, strnlen(clicked->type, 32)) : "";
    const bool anywhere = IsLoosePartType(type) || type == "JIG" || type == "PNEUJIG";
    // Devices may land only on a table, a weld station or something without a record. A MILL_S
    // clicked onto a MILL_M is refused, while a BOX is accepted there because it is a loose part.
    if (!anywhere && clicked && clickedType != "TABLE" && clickedType != "WTABLE" && clickedType != "WELDST")
        return false;
    at = hit.point;
    if (clickedType == "WELDST") {
        // A weld station takes one robot of kind 9 or 10 without a slide, and only while nothing
        // is found above it; the robot then snaps to the station's origin. Every other type with a
        // kinematics kind is refused. Kind 0 keeps the picked point.
        const int kind = KinematicsKindOf(type);
        const bool articulated = kind == 9 || kind == 10;
        if (articulated && pending.slideLength <= 0.01f && !scene_picker().find_above(context, root)) {
            RwGetClumpOrigin(root, &at);  // the station's robot place
        } else if (kind != 0) {
            return false;
        }
    }
    // A jig's three scale values are not a size: they hold the internal ids of the plates in
    // positions 1..3, and 0 means empty. The pending record is changed only from here on, after
    // the refusals, so a refused click leaves it as staged.
    if (type == "WELDJIG1") pending.scale[0] = pending.scale[1] = pending.scale[2] = 0;
    if (type == "WPLATE1" && clickedType == "WELDJIG1") {
        jigMarker = FreeWeldJigMarker(root, hit.clump);
        if (jigMarker) at.y += 100.0f;  // the marker stands for the plate
    }
    if (IsLoosePartType(type)) pending.placement = 1;
    return true;
}

// The jig records the plate lying in the marker's position.
void take_jig_position(SimWindowContext& context, RwClump marker) {
    const koObjectData& plate = context.pendingObject;
    // Positions count from 1, the scale array from 0: position 2 puts the plate's id in scale[1].
    // Deletion reads the id back from there to find the plate.
    const int position = MarkWeldJigPosition(context, marker, plate.color);
    ObjectRecord(RwGetClumpRoot(marker))->scale[position - 1] = static_cast<float>(plate.intId);
}

}  // namespace

// Stages a copy of the record as the pending object once every check has passed; a refused record
// leaves the earlier pending one untouched. Returns 1 when staged, 0 when refused.
int SimCreateOnNextClick(const koObjectData& record) {
    SimWindowContext* context = CurrentContext();
    if (!context) return 0;
    const std::string type(record.type, strnlen(record.type, 32));
    const std::string name = RecordName(record);
    const int row = FindObjectType(type);
    if (row < 0) {
        ShowSimMessage(4, "The type %s is not defined.\n Cannot create on next click.", {type});
        return 0;
    }
    if (record.intId == 0) {
        ShowSimMessage(4, "The internal id is zero.\n Cannot create object %s on the next click.", {name});
        return 0;
    }
    if (FindObjectByIntID(*context, record.intId)) {
        ShowSimMessage(4, "The internal id %d already exist.\nCannot create object %s on the next click.",
                       {std::to_string(record.intId), name});
        return 0;
    }
    // External id 0 means that the object has none, so any number of objects may share it. The
    // internal id must be nonzero and unique.
    if (record.extId != 0 && FindObjectByExtID(*context, record.extId)) {
        ShowSimMessage(4, "The external id %d already exist.\nCannot create object %s on the next click.",
                       {std::to_string(record.extId), name});
        return 0;
    }
    koObjectData& pending = context->pendingObject;
    pending = record;
    pending.typeIndex = row;
    const int mode = engine().mode;
    // In other modes the record is still staged and 1 returned, but no click is armed and scale
    // and label flag stay as given.
    if (mode == kModeTovrana || mode == kModeKelvast) {
        ArmCreationClick(*context);
        if (!keeps_scale(type) && !(pending.slideLength > 0.01f))
            pending.scale[0] = pending.scale[1] = pending.scale[2] = 1;
        pending.showText = hides_label(type) ? 0 : 1;
        set_click_mode_of_all_views(*context, 1);
    }
    return 1;
}

// Builds the pending object, so staging must come first. With atClick the picked point replaces x,
// y and z; without it, view and mouse are not used. A return of 0 leaves the click modes alone, so
// the user can click again.
int CreateSceneObject(SimWindowContext& context, CameraView& view, std::uint32_t mouse, bool atClick, float x, float y,
                      float z, int render) {
    RwV3d at{x, y, z};
    RwClump jigMarker = 0;
    if (atClick) {
        SceneHit hit;
        // The low word is x and the high word y, both signed: 0x0064FFFF gives x = -1 and y = 100.
        const int mx = static_cast<std::int16_t>(mouse & 0xffff), my = static_cast<std::int16_t>(mouse >> 16);
        if (!scene_picker().pick(context, view, mx, my, hit) || !hit.clump) return 0;
        if (!place_at_click(context, hit, at, jigMarker)) return 0;
    }
    if (at.y < 0) at.y = 0;
    const ObjectTypeEntry* row = ObjectTypeRow(context.pendingObject.typeIndex);
    if (!row || !row->builder) return 0;
    const RwClump clump = row->builder(context, at.x, at.y, at.z, 0);
    if (!clump) return 0;
    // Until it is in the scene the clump belongs to this function, so it is destroyed when no
    // record can be attached.
    if (!AttachObjectRecord(clump, context.pendingObject)) {
        RwDestroyClump(clump);
        return 0;
    }
    // Comes after the build and the attaching, so a failure in either leaves the jig position
    // free.
    if (jigMarker) take_jig_position(context, jigMarker);
    // The hook may be empty, and calling an empty std::function throws.
    if (std::string_view(context.pendingObject.type) == "WELDST" && object_hooks().linkWeldStation)
        object_hooks().linkWeldStation(context, clump);
    RwAddClumpToScene(context.scene, clump);
    if (render) scene_views().render_all(context);
    host_sink().post_message(context.hostWindow, WM_SIM_OBJECT_CREATED, 0, context.pendingObject.intId);
    if (atClick) set_click_mode_of_all_views(context, 0);
    return 1;
}

// Runs the same staging checks as a click, but no picking and none of the drop rules of
// place_at_click.
int SimCreateAtLocation(const koObjectData& record, float x, float y, float z, int render) {
    if (!SimCreateOnNextClick(record)) return 0;
    SimWindowContext& context = *CurrentContext();
    // Staging may have set the scale to 1, 1, 1, which a jig would read as three plates with
    // internal id 1. The click path clears it in place_at_click, which is not run here.
    if (std::string_view(context.pendingObject.type) == "WELDJIG1")
        context.pendingObject.scale[0] = context.pendingObject.scale[1] = context.pendingObject.scale[2] = 0;
    const int created = CreateSceneObject(context, context.mainView, 0, false, x, y, z, render);
    context.mainView.nextClickMode = 0;
    return created;
}

}  // namespace ko3d
