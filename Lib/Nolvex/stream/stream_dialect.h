#pragma once
// Where the turning and the milling build stream blocks differently: the tool
// offsets built into end points (the lathe tool's X and Z, or a tool length
// per axis), what the executing block publishes, the controller's input bits,
// tool requests and the position follow-ups of a tool offset write. Each
// build links its own definitions.

#include <cstdint>
#include <span>

#include "Lib/Nolvex/image/nc_shared_memory.h"
#include "Lib/Nolvex/stream/controller_block.h"
#include "Lib/Nolvex/turning/interp_records.h"

namespace nolvex {

struct Broker;
struct BlockStream;
struct ChannelLink;

// The offsets a record's end points carry per X, Y, Z, and the offset number
// per axis that its ring entry keeps.
struct AxisOffsets {
    double offset[3] = {};
    int16_t number[3] = {};
};
AxisOffsets record_tool_offsets(const NCSharedMemory& image, BlockStream& stream,
                                const turning::InterpreterRecord& record);

// Whether a change of tool offset goes into the next move of every axis (a
// tool length compensates under G91 too) or only into the axes that the
// block gives an absolute end point (the lathe tool).
bool tool_offsets_on_every_axis();

// The offsets a stored entry's end points carry with the tool table as it is
// now (a restart follows offsets changed during the stop).
void entry_tool_offsets(const NCSharedMemory& image, const BlockRingEntry& entry, double now[3]);

// Whether the straight blocks the broker builds itself move the Y axis.
bool linear_blocks_move_y();

// The executing block's offset number (item 1/19) and, in the milling build,
// its tool-length numbers.
void publish_offset_numbers(Broker& broker, ChannelLink& link, const BlockRingEntry& entry);

// One input bit of the controller's input word and the axis item it sets.
struct AxisInputBit {
    int bit;
    int axis;
    enum Item { Item24, Item41, Item42 } item;
};
std::span<const AxisInputBit> axis_input_bits();
// Sets the axis items of the table from the controller's input word (bit n =
// input n).
void decode_axis_inputs(NCSharedMemory& image, uint32_t inputs);

// A tool request of the entry (T from 1 to 32767): the tool table slot and
// the tool number it chooses.
void resolve_tool_request(Broker& broker, ChannelLink& link, const BlockRingEntry& entry, int32_t& slot, int32_t& tool);

// Tool t's offset item id changed from old to now (the register is written):
// positions and offsets that depend on it follow, before the table changes.
void tool_offset_written(Broker& broker, int t, int id, double old, double now);

// A tool chosen directly by the host (item 1/18).
void tool_selected(NCSharedMemory& image, uint8_t t);

}  // namespace nolvex
