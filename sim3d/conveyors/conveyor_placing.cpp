/*
 * Takes a conveyor from its definition to a clicked table and finally to its deletion. Defining it
 * fills the next slot and leaves the built clump in `waiting`, outside the scene; the placing
 * click moves that clump into the scene and ties it to the slot. Both steps find the slot through
 * lastSlot, so it must keep naming the waiting conveyor's slot in between.
 */
#include "sim3d/conveyors/conveyor_placing.h"

#include <cstring>

#include "sim3d/conveyors/conveyor_geometry.h"
#include "sim3d/conveyors/conveyor_state.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/protocol_codes.h"
#include "sim3d/engine/sim_message.h"
#include "sim3d/objects/object_catalogue.h"
#include "sim3d/objects/object_records.h"
#include "sim3d/objects/scene_picking.h"

namespace ko3d {
namespace {

// Undoes the slot taken by the current call, so lastSlot must be at least 0 here. It then names
// the earlier slot again.
void give_back(ConveyorState& state, CameraView& view) {
    state.entries[static_cast<std::size_t>(state.lastSlot)] = ConveyorSlot{};
    --state.lastSlot;
    view.nextClickMode = 0;
}

bool is_table(const koObjectData* record) {
    if (!record) return true;  // a clump without a record takes a conveyor too
    const std::string_view type(record->type, strnlen(record->type, sizeof record->type));
    return type == "TABLE" || type == "WTABLE";
}

}  // namespace

int SimCreateCnvOnNextClick(const ConveyerRecord& record) {
    SimWindowContext* context = CurrentContext();
    if (!context) return 0;
    ConveyorState& state = conveyor_state(*context);
    if (state.lastSlot >= kConveyorSlots - 1) {
        ShowSimMessage(4, "Too many conveyers.");
        return 0;
    }
    ++state.lastSlot;
    ConveyorSlot& slot = state.entries[static_cast<std::size_t>(state.lastSlot)];
    // Four quarter turns already make a loop, so shorter lists are refused before any copying; a
    // negative count fails here too.
    if (record.numParts <= 3 || !record.parts) {
        give_back(state, context->mainView);
        return 0;
    }
    CopyIntoSlot(slot, record);
    // Built from the slot's copy, whose counts match its arrays. The position (0, 0) is
    // provisional: PlaceConveyer replaces the whole matrix.
    const RwClump clump = BuildConveyer(*context, slot.record, 0, 0);
    if (!clump) {
        give_back(state, context->mainView);
        return 0;
    }
    // A conveyor defined before the last one was placed is never placed.
    if (state.waiting) {
        FreeStationRecords(state.waiting);
        RwDestroyClump(state.waiting);
    }
    state.waiting = clump;
    ArmCreationClick(*context);
    context->mainView.nextClickMode = 2;
    return 1;
}

// Returns 0 for a click that misses or hits something other than a table, and leaves the conveyor
// waiting.
int PlaceConveyer(SimWindowContext& context, CameraView& view, int x, int y) {
    SceneHit hit;
    if (!scene_picker().pick(context, view, x, y, hit) || !hit.clump) return 0;
    // The hit may be a child piece, while the type is looked up in the root's record.
    if (!is_table(ObjectRecord(RwGetClumpRoot(hit.clump)))) return 0;
    ConveyorState& state = conveyor_state(context);
    if (!state.waiting || state.lastSlot < 0) {
        ShowSimMessage(3, "Conveyer ClumpToCreate is NULL !");
        return 1;
    }
    ConveyorSlot& slot = state.entries[static_cast<std::size_t>(state.lastSlot)];
    const RwClump clump = state.waiting;
    state.waiting = 0;
    const RwMatrix place = RwScratchMatrix();
    RwIdentityMatrix(place);
    // Only x and z come from the click; the height is the work table's, whatever point was hit.
    RwTranslateMatrix(place, hit.point.x, HeightOfLevel(1) + 0.03f, hit.point.z, rwREPLACE);
    RwTransformClump(clump, place, rwREPLACE);
    AttachConveyorRecord(clump, slot.record);
    // From here on the slot can be found by its clump, as DestroyConveyer and FindConveyorSlot
    // need.
    slot.clump = clump;
    RwAddClumpToScene(context.scene, clump);
    scene_views().render_all(context);
    host_sink().post_message(context.hostWindow, WM_SIM_CONVEYER_CREATED, 0, slot.record.intId);
    return 1;
}

// Clears the slot but leaves lastSlot alone. A clump with no slot is reported and still destroyed.
void DestroyConveyer(RwClump clump, SimWindowContext& context) {
    ConveyorState& state = conveyor_state(context);
    bool found = false;
    for (ConveyorSlot& slot : state.entries) {
        if (slot.used && slot.clump == clump) {
            slot = ConveyorSlot{};
            found = true;
            break;
        }
    }
    if (!found) ShowSimMessage(3, "Cannot find conveyer on list.");
    // The record is freed whatever the platform: keeping it leaked it.
    FreeStationRecords(clump);
    delete ObjectRecord(clump);
    RwSetClumpData(clump, nullptr);
    RwDestroyClump(clump);
}

}  // namespace ko3d
