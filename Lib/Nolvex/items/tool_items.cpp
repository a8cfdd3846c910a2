// Class 6: the tool table. Item id of tool t is mirrored in register
// 8/(16t + 184 + id); lengths travel in ten-thousandths.
#include "Lib/Nolvex/image/dialect.h"
#include "Lib/Nolvex/image/numeric.h"
#include "Lib/Nolvex/items/item_patterns.h"
#include "Lib/Nolvex/items/system_steps.h"
#include "Lib/Nolvex/stream/channel_link.h"
#include "Lib/Nolvex/stream/stream_dialect.h"

namespace nolvex {

namespace {

using C = Conversion;

// Serves the tool table, keeping each tool record in the image, its controller registers and the
// summary flags in agreement. ServeToolItem checks the address and picks a path by id. Plain
// values go through tool_value, X and Z offsets are written through write_offset because they can
// affect the active tool, and the tip direction shares its register with the item flags. Tools
// count from 1 here and records from 0, hence the t - 1 throughout.
int32_t tool_register(int t, int id) { return 16 * t + 184 + id; }

int32_t write_offset(Broker& b, int t, int id, double& field, double value) {
    const RegisterResult r =
        write_register_item(b, 8, tool_register(t, id), ToTenThousandths(value), Strictness::FollowLink);
    // If the write is not done, the image, the flags and the active offsets all stay as they were.
    if (!r.done) return r.status;
    NCSharedMemory& m = *b.image;
    NCChannelRecord& c = m.channels[0];
    // Called before the assignment, while the field still holds the old value next to the new one.
    // The flags and the active tool's offsets are refreshed afterwards because they read the
    // stored field.
    tool_offset_written(b, t, id, field, value);
    field = value;
    SyncToolDataFlags(b, t - 1, id);
    if (t == c.currentTool) set_active_tool_offsets(m);
    b.link->hold1.store(true);
    return NC_OK;
}

int32_t tip_direction(Broker& b, const NCObjectAddress& a, void* data, int t) {
    NCToolRecord& tool = b.image->tools[t - 1];
    const int32_t number = tool_register(t, 15);
    if (a.op == NC_OP_QUERY) {
        int32_t word = 0;
        const RegisterResult r = query_register(b, 8, number, word, Strictness::FollowLink);
        // The upper half of the word is the tip direction, the lower half the item flags:
        // 0x00030005 is tip 3 with items 0 and 2 holding data.
        if (r.done) tool.tipDirection = static_cast<uint8_t>(word >> 16);
        return r.status;
    }
    if (a.op != NC_OP_WRITE) return read_only_item(a, data, tool.tipDirection);
    const uint8_t tip = take<uint8_t>(data);
    uint32_t& mask = b.toolWords[static_cast<size_t>(t - 1)];
    // The lower half is kept, or the write would wipe the item flags: tip 3 with flags 5 gives
    // 196613.
    mask = static_cast<uint32_t>(tip) * 65536u + (mask & 0xFFFF);
    const RegisterResult r = write_register_item(b, 8, number, static_cast<int32_t>(mask), Strictness::FollowLink);
    if (r.done) tool.tipDirection = tip;
    return r.status;
}

template <typename T>
int32_t tool_value(Broker& b, const NCObjectAddress& a, void* data, int t, T& field, C conversion = C::Whole) {
    const int32_t status = register_item(b, a, data, field, {8, tool_register(t, a.id), conversion});
    // A query can change the field as well as a write, so both refresh the flags; a read changes
    // nothing.
    if (status == NC_OK && (a.op == NC_OP_QUERY || a.op == NC_OP_WRITE)) SyncToolDataFlags(b, t - 1, a.id);
    return status;
}

int32_t offset_value(Broker& b, const NCObjectAddress& a, void* data, int t, double& field) {
    // Only the write needs the longer path; query and read work like any other value in
    // ten-thousandths.
    if (a.op == NC_OP_WRITE) return write_offset(b, t, a.id, field, take<double>(data));
    return tool_value(b, a, data, t, field, C::TenThousandths);
}

}  // namespace

int32_t ServeToolItem(Broker& b, const NCObjectAddress& a, void* data) {
    if (a.sub != 0) return NC_ERR_SUB;
    // The tool table is slots 1 to 32; slot 0 is no tool of the controller.
    if (a.index == 0 || a.index > kToolRecords) return NC_ERR_INDEX;
    if (a.id > 15) return NC_ERR_ID;
    // Execute on item 9 is accepted but does nothing.
    if (a.op == NC_OP_EXECUTE) return a.id == 9 ? NC_OK : NC_ERR_OPERATION;
    const int t = a.index;
    NCToolRecord& tool = b.image->tools[t - 1];
    switch (a.id) {
    case 0: return tool_value(b, a, data, t, tool.item0Value);
    case 1: return tool_value(b, a, data, t, tool.group);
    case 2: return offset_value(b, a, data, t, tool.xGeometry);
    case 3: return offset_value(b, a, data, t, tool.xWear);
    case 4: return tool_value(b, a, data, t, tool.lifeLimit1);
    case 5: return tool_value(b, a, data, t, tool.lifeLimit2);
    case 6: return tool_value(b, a, data, t, tool.lifeMode, C::Byte);
    case 7: return tool_value(b, a, data, t, tool.toolNumber);
    case 8: return tool_value(b, a, data, t, tool.radiusGeometry, C::TenThousandths);
    case 9: return tool_value(b, a, data, t, tool.radiusWear, C::TenThousandths);
    case 10: return tool_value(b, a, data, t, tool.item10Value);
    case 11: return tool_value(b, a, data, t, tool.lifeUsed1);
    case 12: return tool_value(b, a, data, t, tool.lifeUsed2);
    case 13: return offset_value(b, a, data, t, tool.zGeometry);
    case 14: return offset_value(b, a, data, t, tool.zWear);
    default: return tip_direction(b, a, data, t);
    }
}

}  // namespace nolvex
