#pragma once
// The conveyor's model: its curve, straight and station pieces laid along
// the path of part items, the end-of-path marker, the station children and
// the closure test.

#include "sim3d/conveyors/conveyor_record.h"
#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

// Tag of the small triangle that marks where the path ends.
inline constexpr std::int32_t kConveyorEndTag = 600;
// Farthest the path's end may lie from its start on any axis.
inline constexpr float kClosureTolerance = 0.0005f;

enum class TurnKind { right, left, error };
// The quarter turn of part kind k (0..3) taken at direction d (0..3).
TurnKind ConveyorTurn(int direction, int kind);

// Builds the conveyor of the record, placed at (x, h + 0.03, z) with h the
// work-table height; 0 (after its message) when the path does not close.
RwClump BuildConveyer(SimWindowContext& context, const ConveyerRecord& record, float x, float z);

// The path's length: straights by their length, quarter turns by the
// production line's chord rule.
float ConveyerPathLength(const ConveyerRecord& record);
// Heading (degrees) from control point i to the next one; 0 for the last.
float ControlPointHeading(const ConveyerRecord& record, int i);
// Frees the records of the station children (before the clump goes).
void FreeStationRecords(RwClump conveyor);

}  // namespace ko3d
