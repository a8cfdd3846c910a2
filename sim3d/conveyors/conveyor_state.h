#pragma once
// What a render window keeps of its conveyors: ten slots, the conveyor
// waiting for its placing click and the 2D connection display. One set per
// window, made on first use.

#include <array>
#include <vector>

#include "sim3d/conveyors/conveyor_record.h"
#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

inline constexpr int kConveyorSlots = 10;

struct ConveyorSlot {
    RwClump clump = 0;  // placed or loaded; 0 while waiting or empty
    bool used = false;
    ConveyerRecord record;  // its arrays point into the vectors below
    std::vector<ConveyerPartItem> parts;
    std::vector<ConveyerControlPoint> points;
};

struct ConnectionDisplay {
    bool shown = false;
    RwClump centre = 0;
    std::vector<ConnectionItem> items;
};

struct ConveyorState {
    std::array<ConveyorSlot, kConveyorSlots> entries;
    // The last slot taken, -1 when none: deleted conveyors do not give
    // theirs back until the scene is reset.
    int lastSlot = -1;
    RwClump waiting = 0;  // built, not yet placed
    ConnectionDisplay connections;
};

ConveyorState& conveyor_state(SimWindowContext& context);
// Empties the slots (the scene's clumps are the scene's to destroy).
void ClearConveyorSlots(SimWindowContext& context);
// A window's conveyor state made new (its context is initialised or goes);
// a conveyor still waiting for its click goes with it.
void ForgetConveyorState(SimWindowContext& context);
// Takes the record's arrays into the slot's own copies.
void CopyIntoSlot(ConveyorSlot& slot, const ConveyerRecord& record);
// The running sense of the last conveyor built: 1 or 0.
int GetConveyerSense();
void SetConveyerSense(int sense);
// The conveyor's object record: a scene-object record whose first 72 bytes
// (name, type, ids) are the conveyor's; the rest of the conveyor stays in
// its slot, so readers of scene-object fields never read conveyor words.
bool AttachConveyorRecord(RwClump clump, const ConveyerRecord& record);
// The slot of a placed conveyor, or null.
ConveyorSlot* FindConveyorSlot(SimWindowContext& context, RwClump clump);
// True when the window has a conveyor placed or loaded.
bool HasConveyor(SimWindowContext& context);

}  // namespace ko3d
