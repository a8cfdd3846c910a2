// The milling build's stream: a tool length per X, Y and Z axis (G43 adds
// geometry plus wear of tool H, G44 takes it off, G49 and G53 blocks carry
// none), the executing block's H number as item 1/19, the mill's input bits,
// a T word as a tool table index with the life search, and a commanded Z
// that follows a length change of the tool in use.
#include <mutex>

#include "Lib/Nolvex/image/shared_field.h"
#include "Lib/Nolvex/model/broker.h"
#include "Lib/Nolvex/stream/stream_dialect.h"
#include "Lib/Nolvex/stream/tracking.h"

namespace nolvex {

namespace {

constexpr int kLengthSlot = 5;  // slots 5, 6, 7: the length codes of X, Y, Z
constexpr int kPlus = 43, kMinus = 44, kCancel = 49;

bool machine_coordinates(int workOffsetCode, int machineGroup) { return workOffsetCode == 53 || machineGroup == 53; }

// Geometry plus wear of tool record h; only records 1-32 exist.
double tool_length(const NCSharedMemory& m, int h) {
    if (h < 1 || h > kToolRecords) return 0;
    const NCToolRecord& t = m.tools[h - 1];
    return t.xGeometry + t.xWear;
}

double signed_length(const NCSharedMemory& m, int code, int h) {
    if (code == kPlus) return tool_length(m, h);
    if (code == kMinus) return -tool_length(m, h);
    return 0;
}

constexpr AxisInputBit kMillInputs[] = {
    {2, 0, AxisInputBit::Item24},  {3, 1, AxisInputBit::Item24},  {4, 2, AxisInputBit::Item24},
    {14, 3, AxisInputBit::Item24}, {8, 0, AxisInputBit::Item41},  {9, 0, AxisInputBit::Item42},
    {10, 1, AxisInputBit::Item41}, {11, 1, AxisInputBit::Item42}, {12, 2, AxisInputBit::Item42},
    {13, 2, AxisInputBit::Item41},
};

}  // namespace

// The modal offset of each axis follows the record's length code; a G53
// block carries none, but the modal offset stays for the blocks after it
// (else the tool would run a tool length low once G53 is left).
AxisOffsets record_tool_offsets(const NCSharedMemory& image, BlockStream& s, const turning::InterpreterRecord& r) {
    AxisOffsets result;
    const bool machine = machine_coordinates(r.workOffsetCode, r.group[turning::kMachineCoords]);
    for (int k = 0; k < 3; ++k) {
        const int code = r.group[kLengthSlot + k];
        if (code == kCancel) {
            s.lengthOffset[k] = 0;
            s.lengthNumber[k] = 0;
        } else if (r.hAxis == k + 1) {
            s.lengthNumber[k] = static_cast<int16_t>(r.hValue);
            s.lengthOffset[k] = signed_length(image, code, r.hValue);
        }
        result.number[k] = s.lengthNumber[k];
        result.offset[k] = machine ? 0 : s.lengthOffset[k];
    }
    return result;
}

void entry_tool_offsets(const NCSharedMemory& m, const BlockRingEntry& e, double now[3]) {
    const bool machine = machine_coordinates(e.workOffsetCode, e.group[turning::kMachineCoords]);
    for (int k = 0; k < 3; ++k)
        now[k] = machine ? 0 : signed_length(m, e.group[kLengthSlot + k], e.axisOffsetNumber[k]);
}

bool tool_offsets_on_every_axis() { return true; }

bool linear_blocks_move_y() { return true; }

void publish_offset_numbers(Broker& b, ChannelLink& l, const BlockRingEntry& e) {
    NCChannelRecord& c = b.image->channels[0];
    store_shared(c.blockOffsetNumber, static_cast<uint8_t>(e.hValue));
    store_shared(c.offsetNumberCopy, static_cast<uint8_t>(e.offsetNumber));
    for (int k = 0; k < 3; ++k) {
        const int code = e.group[kLengthSlot + k];
        const int h = e.axisOffsetNumber[k];
        if (code == kPlus)
            l.executingLength[k].store(h);
        else if (code == kMinus)
            l.executingLength[k].store(-h);
        else if (code == kCancel)
            l.executingLength[k].store(0);
    }
}

std::span<const AxisInputBit> axis_input_bits() { return kMillInputs; }

void resolve_tool_request(Broker& b, ChannelLink& l, const BlockRingEntry& e, int32_t& slot, int32_t& tool) {
    slot = e.toolNumber;
    tool = e.toolNumber;
    choose_sister(b, l, slot, tool);
}

// The stream compensates geometry plus wear, so a change of either by d moves
// the commanded Z by d under G43 H t and by -d under G44 H t.
void tool_offset_written(Broker& b, int t, int id, double old, double now) {
    if (id != 2 && id != 3) return;
    ChannelLink& l = *b.link;
    const int32_t h = l.executingLength[2].load();
    const double sense = t == h ? 1.0 : (t == -h ? -1.0 : 0.0);
    if (sense == 0.0) return;
    std::lock_guard guard(l.commandedLock);
    double& z = b.image->channels[0].resumePosition[2];
    store_shared(z, load_shared(z) + sense * (now - old));
}

// No current-tool offsets: the tool number is all the host's choice stores.
void tool_selected(NCSharedMemory&, uint8_t) {}

}  // namespace nolvex
