/*
 * Keeps the conveyor state of each window in a map keyed by the context's address, made on first
 * request. Slots own copies of the host's arrays, and the waiting clump belongs to this state
 * until it is placed. The running sense is a single value shared by all windows.
 */
#include "sim3d/conveyors/conveyor_state.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>

#include "sim3d/conveyors/conveyor_geometry.h"
#include "sim3d/objects/object_records.h"

namespace ko3d {
namespace {

std::map<const SimWindowContext*, std::unique_ptr<ConveyorState>>& states() {
    static std::map<const SimWindowContext*, std::unique_ptr<ConveyorState>> all;
    return all;
}

int& sense() {
    static int value = 0;
    return value;
}

}  // namespace

ConveyorState& conveyor_state(SimWindowContext& context) {
    std::unique_ptr<ConveyorState>& state = states()[&context];
    if (!state) state = std::make_unique<ConveyorState>();
    return *state;
}

void ClearConveyorSlots(SimWindowContext& context) {
    ConveyorState& state = conveyor_state(context);
    // The waiting clump is not in the scene yet, so it has to be destroyed here.
    if (state.waiting) {
        FreeStationRecords(state.waiting);
        RwDestroyClump(state.waiting);
    }
    state.waiting = 0;
    for (ConveyorSlot& slot : state.entries) slot = ConveyorSlot{};
    state.lastSlot = -1;
}

// Must run before a context's address can be used again, or the next context there would inherit
// these slots. It searches with find so that no state is made just to be erased.
void ForgetConveyorState(SimWindowContext& context) {
    auto& all = states();
    const auto it = all.find(&context);
    if (it == all.end()) return;
    if (const RwClump waiting = it->second->waiting) {
        FreeStationRecords(waiting);
        RwDestroyClump(waiting);
    }
    all.erase(it);
}

void CopyIntoSlot(ConveyorSlot& slot, const ConveyerRecord& record) {
    slot.record = record;
    // A negative count from a host is an empty list, never a huge copy.
    const int parts = record.parts ? std::max(0, record.numParts) : 0;
    const int points = record.controlPoints ? std::max(0, record.numControlPoints) : 0;
    // The pointers are taken only after both vectors are filled, since assign may move their
    // storage. They point into this very slot, so a copy of a filled slot would still refer to the
    // original's arrays.
    slot.parts.assign(record.parts, record.parts + parts);
    slot.points.assign(record.controlPoints, record.controlPoints + points);
    slot.record.parts = slot.parts.data();
    slot.record.controlPoints = slot.points.empty() ? nullptr : slot.points.data();
    slot.record.numParts = static_cast<std::int32_t>(slot.parts.size());
    slot.record.numControlPoints = static_cast<std::int32_t>(slot.points.size());
    slot.used = true;
}

bool AttachConveyorRecord(RwClump clump, const ConveyerRecord& record) {
    // Stops the build if the shared leading part of the two records no longer ends at the same
    // offset.
    static_assert(offsetof(ConveyerRecord, noLegs) == offsetof(koObjectData, scale));
    koObjectData data;
    std::memcpy(static_cast<void*>(&data), &record, offsetof(ConveyerRecord, noLegs));
    return AttachObjectRecord(clump, data);
}

ConveyorSlot* FindConveyorSlot(SimWindowContext& context, RwClump clump) {
    for (ConveyorSlot& slot : conveyor_state(context).entries) {
        // Waiting and empty slots hold clump 0, so a search for 0 must not match.
        if (clump && slot.used && slot.clump == clump) return &slot;
    }
    return nullptr;
}

int GetConveyerSense() { return sense(); }
void SetConveyerSense(int value) { sense() = value; }

bool HasConveyor(SimWindowContext& context) {
    for (const ConveyorSlot& slot : conveyor_state(context).entries) {
        if (slot.used && slot.clump) return true;
    }
    return false;
}

}  // namespace ko3d
