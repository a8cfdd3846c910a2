// The turning build's stream: the lathe tool's X and Z offsets by offset
// number, the offset number of the executing block as item 1/19, the X and Z
// input bits, a T word as a tool number (32767 asks for the life search), and
// resume positions that follow a geometry or wear change by tip direction.
#include "Lib/Nolvex/image/dialect.h"
#include "Lib/Nolvex/image/shared_field.h"
#include "Lib/Nolvex/model/broker.h"
#include "Lib/Nolvex/stream/stream_dialect.h"
#include "Lib/Nolvex/stream/tracking.h"

namespace nolvex {

namespace {

constexpr int32_t kSisterSearch = 32767;

bool machine_coordinates(int workOffsetCode, int machineGroup) { return workOffsetCode == 53 || machineGroup == 53; }

// The sense in which a wear change of the applied tool moves the resume
// position, by tip direction: -1 subtract, +1 add, 0 leave.
int wear_sense(const NCSharedMemory& m, const NCToolRecord& tool, bool x) {
    static constexpr int kXRadius[9] = {-1, -1, -1, 1, 1, 0, 1, 0, -1};
    static constexpr int kXDiameter[9] = {-1, 1, 1, -1, -1, 0, -1, 0, 1};
    static constexpr int kZ[8] = {-1, 1, -1, -1, 1, 1, 0, -1};
    const int tip = static_cast<uint8_t>(tool.tipDirection);
    if (x) return tip > 8 ? 0 : ((m.channels[0].toolOffsetFlags & 1) ? kXDiameter[tip] : kXRadius[tip]);
    return tip > 7 ? 0 : kZ[tip];
}

constexpr AxisInputBit kTurningInputs[] = {
    {2, 0, AxisInputBit::Item24}, {4, 2, AxisInputBit::Item24},  {8, 0, AxisInputBit::Item41},
    {9, 0, AxisInputBit::Item42}, {12, 2, AxisInputBit::Item42}, {13, 2, AxisInputBit::Item41},
};

}  // namespace

AxisOffsets record_tool_offsets(const NCSharedMemory& image, BlockStream&, const turning::InterpreterRecord& r) {
    AxisOffsets result;
    for (int k = 0; k < 3; ++k) result.number[k] = static_cast<int16_t>(r.axisOffsetNumber[k]);
    if (machine_coordinates(r.workOffsetCode, r.group[turning::kMachineCoords])) return result;
    ToolOffsetValue(image, r.axisOffsetNumber[0], OffsetAxis::X, result.offset[0]);
    ToolOffsetValue(image, r.axisOffsetNumber[2], OffsetAxis::Z, result.offset[2]);
    return result;
}

void entry_tool_offsets(const NCSharedMemory& m, const BlockRingEntry& e, double now[3]) {
    now[0] = now[1] = now[2] = 0;
    if (machine_coordinates(e.workOffsetCode, e.group[turning::kMachineCoords])) return;
    ToolOffsetValue(m, e.axisOffsetNumber[0], OffsetAxis::X, now[0]);
    ToolOffsetValue(m, e.axisOffsetNumber[2], OffsetAxis::Z, now[2]);
}

bool tool_offsets_on_every_axis() { return false; }

bool linear_blocks_move_y() { return false; }

void publish_offset_numbers(Broker& b, ChannelLink&, const BlockRingEntry& e) {
    NCChannelRecord& c = b.image->channels[0];
    store_shared(c.blockOffsetNumber, static_cast<uint8_t>(e.offsetNumber));
    store_shared(c.offsetNumberCopy, static_cast<uint8_t>(e.offsetNumber));
}

std::span<const AxisInputBit> axis_input_bits() { return kTurningInputs; }

void resolve_tool_request(Broker& b, ChannelLink& l, const BlockRingEntry& e, int32_t& slot, int32_t& tool) {
    slot = e.offsetNumber;
    tool = e.toolNumber;
    if (tool == kSisterSearch) choose_sister(b, l, slot, tool);
}

// A geometry or wear change of the tool the executing block applies moves
// the resume position with it, so a resumed program reaches the same point.
void tool_offset_written(Broker& b, int t, int id, double old, double now) {
    NCSharedMemory& m = *b.image;
    const bool x = id == 2 || id == 3;
    if (b.link->publishedOffsets[x ? 0 : 2] != t) return;
    double& resume = m.channels[0].resumePosition[x ? 0 : 2];
    if (id == 2 || id == 13)
        resume += now - old;
    else
        resume += wear_sense(m, m.tools[t - 1], x) * (old - now);
}

void tool_selected(NCSharedMemory& image, uint8_t t) {
    store_shared(image.channels[0].blockOffsetNumber, t);
    set_active_tool_offsets(image);
}

}  // namespace nolvex
