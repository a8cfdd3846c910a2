// The open set-up: fills the image from the controller in a fixed order of
// register exchanges and item queries. A register that cannot be read leaves
// what it would have set unchanged; failed queries are ignored; the set-up
// always runs to its end once the PLC memory exists.
#include <algorithm>
#include <cstring>
#include <fstream>

#include "Lib/Nolvex/host/lifecycle.h"
#include "Lib/Nolvex/image/dialect.h"
#include "Lib/Nolvex/image/numeric.h"
#include "Lib/Nolvex/image/text_field.h"
#include "Lib/Nolvex/model/broker_folders.h"
#include "Lib/Nolvex/model/object_model.h"

namespace nolvex {

namespace {

constexpr int32_t kOpenMark = 66;
// The saved-offsets mask uses bits 0 to 29 for six rows of five axes, which leaves bits 30 and 31
// free for these two flags.
constexpr uint32_t kWorkOffsetFileBit = 1u << 30;
constexpr uint32_t kWorkShiftBit = 1u << 31;
constexpr uint8_t kToolTipDirection = 15;
const char* const kAxisNames[kAxisRecords] = {"X", "Y", "Z", "A", "B", "C"};

void query(uint8_t cls, uint8_t id, uint8_t sub = 0, uint8_t index = 0) {
    ServeRequest({NC_OP_QUERY, cls, id, sub, index}, nullptr);
}

// Same exchange as query, for the caller that needs a fallback when the item cannot be had.
int32_t query_status(uint8_t cls, uint8_t id, uint8_t sub = 0, uint8_t index = 0) {
    return ServeRequest({NC_OP_QUERY, cls, id, sub, index}, nullptr);
}

void write_flag(uint8_t cls, uint8_t id, uint8_t value, uint8_t index = 0) {
    ServeRequest({NC_OP_WRITE, cls, id, 0, index}, &value);
}

// Runs before the first exchange, so these values stand wherever a later read fails.
void set_defaults(NCSharedMemory& image) {
    image.handWheelAxis = 1;
    for (NCAxisRecord& axis : image.axes) axis.item63Value = 1.0;
    NCChannelRecord& channel = image.channels[0];
    channel.mCodeSlots[0] = 5;
    channel.currentTool = 1;
    channel.feedOverride = 100;
    channel.rapidOverride = 100;
    channel.spindleOverride = 100;
}

// The count lives in the controller and the image gets a copy. A failed read skips the write as
// well, so the stored count is not restarted from 1.
void count_open(Broker& b) {
    int32_t v = 0;
    if (!b.read_register(8, 32, v)) return;
    b.image->openCount = v + 1;
    b.write_register(8, 32, v + 1);
}

struct Item {
    uint8_t cls;
    uint8_t id;
};

// Items go out in table order, and N is deduced from the array, so a table can grow without a
// separate count.
template <size_t N>
void query_all(const Item (&items)[N]) {
    for (const Item& item : items) query(item.cls, item.id);
}

constexpr Item kSystemQueries[] = {{0, 4},  {0, 11}, {0, 8},  {1, 61}, {11, 1}, {1, 107}, {1, 31}, {1, 18}, {0, 12},
                                   {1, 88}, {1, 47}, {1, 48}, {1, 92}, {1, 91}, {1, 95},  {1, 10}, {1, 11}, {1, 20}};
constexpr Item kChannelQueries[] = {{1, 71},  {1, 112}, {1, 113}, {1, 114}, {1, 116},
                                    {1, 123}, {1, 34},  {1, 46},  {1, 33}};
constexpr Item kSpindleQueries[] = {{1, 81}, {11, 3}, {11, 17}, {1, 99}};
constexpr Item kParameterQueries[] = {{11, 19}, {11, 20}};
constexpr Item kDiameterQuery = {11, 16};

void read_system_and_channel(Broker& b) {
    int32_t w = 0;
    // The mask picks bits 1, 4 and 5, and one of them is enough: a word of 0x10 gives 1, while
    // 0x0D gives 0.
    if (b.read_register(0, 53, w)) b.image->channels[0].ownReferencePositions = (w & 0x32) != 0 ? 1 : 0;
    query_all(kSystemQueries);
    write_flag(1, 42, 0);
    write_flag(1, 44, 0);
    query_all(kChannelQueries);
}

void read_axis_kinds(Broker& b) {
    int32_t m = 0;
    // The bits are inverted, a set bit meaning the axis is not in use. With 0x38 the first three
    // records get 1 and the last three 0, after which the fifth is forced back to 1.
    if (b.read_register(0, 34, m))
        for (int i = 0; i < kAxisRecords; ++i) b.image->axes[i].inUse = (m >> i) & 1 ? 0 : 1;
    // The fifth axis counts as in use whatever the controller says.
    b.image->axes[4].inUse = 1;
    if (b.read_register(5, 38, m))
        for (int i = 0; i < kAxisRecords; ++i) {
            // Two bits for each axis, lowest pair first. With 0x240 the fourth record gets code 1,
            // the fifth code 2 and the others 0, and a nonzero code marks the axis as rotary.
            const auto k = static_cast<uint8_t>((static_cast<uint32_t>(m) >> (2 * i)) & 3);
            b.image->axes[i].rotaryCode = k;
            b.image->axes[i].rotary = k != 0;
        }
}

// The image holds six axis records, whatever the controller reports.
int axes_to_set_up(const NCSharedMemory& image) {
    // The sum is formed in 64 bits so that an extreme count cannot overflow before the clamp. A
    // count of 2 gives 5 axes, 5 gives 6, and -4 gives 0.
    const int64_t count = int64_t{image.extraAxisCount} + 3;
    return static_cast<int>(std::clamp<int64_t>(count, 0, kAxisRecords));
}

// j counts from 1, as the item index does, while the image records count from 0. The register
// numbers rely on the same base: the first axis uses 109 and 108 in group 8 and 101 in group 3.
void read_axis(Broker& b, int j) {
    const auto index = static_cast<uint8_t>(j);
    for (uint8_t id : {10, 49, 26, 27, 30, 43}) query(2, id, 0, index);
    write_flag(2, 44, 0, index);
    for (uint8_t id : {56, 59, 60}) query(2, id, 0, index);
    NCAxisRecord& axis = b.image->axes[j - 1];
    int32_t v = 0;
    if (b.read_register(8, 89 + 20 * j, v)) {
        // The raw word is passed on undecoded; only the image gets the decoded value.
        b.write_register(3, 1 + 100 * j, v);
        axis.jogFeed = DecodeControllerValue(v, b.firmware());
    }
    if (b.read_register(8, 88 + 20 * j, v)) axis.secondJogFeed = DecodeControllerValue(v, b.firmware());
    query(2, 39, 0, index);
    query(2, 47, 0, index);
}

void read_axis_names(Broker& b, int axes) {
    int32_t mask = 0;
    // The mask is kept in the broker and does not decide which names are asked for below.
    if (b.read_register(8, 98, mask)) b.axisNameMask = static_cast<uint32_t>(mask);
    // A name that cannot be queried falls back to the fixed letter, so the third axis becomes Z.
    // Records beyond the axis count keep the name they had.
    for (int j = 1; j <= axes; ++j)
        if (query_status(2, 7, 0, static_cast<uint8_t>(j)) != NC_OK)
            store_text(b.image->axes[j - 1].name, kAxisNames[j - 1]);
}

// False means no folder is known or the file could not be opened; a short file still counts as
// read. The file holds the workShift block first and the extended offsets straight after it, so
// kWorkOffsetFileSize must cover both.
bool read_work_offset_file(Broker& b) {
    if (b.filesFolder.empty()) return false;
    std::ifstream file(b.filesFolder / "G54P", std::ios::binary);
    if (!file) return false;
    char bytes[kWorkOffsetFileSize] = {};
    file.read(bytes, sizeof bytes);
    // A short file fills what it holds; the rest of the rows read as 0.
    std::memcpy(b.image->workShift, bytes, sizeof b.image->workShift);
    std::memcpy(b.image->extendedWorkOffsets, bytes + sizeof b.image->workShift, sizeof b.image->extendedWorkOffsets);
    return true;
}

void read_work_offsets(Broker& b) {
    int32_t value = 0;
    if (b.read_register(8, 59, value)) b.savedOffsetsMask = static_cast<uint32_t>(value);
    // The tests below use this copy, so clearing the file bit in the broker does not disturb them.
    // If the register could not be read, it is the mask the broker already had.
    const uint32_t m = b.savedOffsetsMask;
    for (int c = 0; c < 6; ++c)
        for (int a = 0; a < 5; ++a) {
            if (a >= b.axisCount) break;
            // Row c and axis a sit at bit 5 * c + a, so row 2, axis 3 is bit 13. Only offsets
            // marked as saved cost an exchange.
            if (m & (1u << (5 * c + a))) query(8, static_cast<uint8_t>(a), 0, static_cast<uint8_t>(c));
        }
    if (m & kWorkOffsetFileBit) {
        if (!read_work_offset_file(b)) {
            // Without its file the bit is dropped in both the broker and the controller, so the
            // next open does not look for the file again.
            b.savedOffsetsMask = m & ~kWorkOffsetFileBit;
            b.write_register(8, 59, static_cast<int32_t>(b.savedOffsetsMask));
        }
    } else {
        // With no file to load, the rows are cleared so that values from an earlier open do not
        // linger.
        std::memset(b.image->extendedWorkOffsets, 0, sizeof b.image->extendedWorkOffsets);
    }
    if (m & kWorkShiftBit)
        for (uint8_t a = 0; a < 5; ++a) query(8, a, 2, 0);
}

// Bit t - 1 of the tool mask says that tool t has saved data, and the tool's own word says which
// items. A tool whose word reads 0 is taken out of the mask.
void read_tools(Broker& b) {
    int32_t value = 0;
    if (b.read_register(8, 99, value)) b.toolMask = static_cast<uint32_t>(value);
    const uint32_t read = b.toolMask;
    for (int t = 1; t <= kToolRecords; ++t) {
        const uint32_t bit = 1u << (t - 1);
        if (!(b.toolMask & bit)) continue;
        int32_t word = static_cast<int32_t>(b.toolWords[t - 1]);
        // Each tool has its own register, 16 apart: tool 1 uses 215 and tool 3 uses 247. A failed
        // read skips the tool but keeps its mask bit and its last known word.
        if (!b.read_register(8, 215 + 16 * (t - 1), word)) continue;
        b.toolWords[t - 1] = static_cast<uint32_t>(word);
        if (word == 0) {
            b.toolMask &= ~bit;
            continue;
        }
        // Bits 0 to 14 name the items to query; the tip direction is not queried but comes from
        // bits 16 to 23. A word of 0x00030005 queries items 0 and 2 and sets direction 3.
        for (uint8_t item = 0; item < kToolTipDirection; ++item)
            if (static_cast<uint32_t>(word) & (1u << item)) query(6, item, 0, static_cast<uint8_t>(t));
        b.image->tools[t - 1].tipDirection = static_cast<uint8_t>(static_cast<uint32_t>(word) >> 16);
    }
    // The register is written only when a tool was dropped, which saves an exchange on an ordinary
    // open.
    if (b.toolMask != read) b.write_register(8, 99, static_cast<int32_t>(b.toolMask));
}

void set_controller_era(Broker& b) {
    int32_t v = 0;
    if (b.read_register(8, 97, v)) b.image->controllerAxisCount = static_cast<uint8_t>(v + 3);
    const uint8_t zeros[3] = {0, 0, 0};
    b.bridge.header(zeros);
    b.write_register(0, 61, 1);
    // The firmware decides the value for register 24 of group 3, and only the second branch also
    // clears register 45 of group 0.
    if (firmware_above(b.firmware(), "30000000")) {
        b.write_register(3, 24, 540000000);
    } else {
        b.write_register(3, 24, 9000);
        b.write_register(0, 45, 0);
    }
}

void read_spindle_and_parameters(Broker& b) {
    query_all(kSpindleQueries);
    // The value 3 is the one the host poll writes to this item for M29.
    if (b.image->channels[0].spindleMode == 2) write_flag(1, 98, 3);
    query_all(kParameterQueries);
    if (reads_diameter_setting()) query(kDiameterQuery.cls, kDiameterQuery.id);
}

}  // namespace

// Needs b.image to exist already. The PLC memory comes first because it is the only step that can
// end the set-up, so a return of 0 leaves the image untouched. A PLC left from an earlier open is
// reused.
int32_t ConstructSharedMemory(Broker& b) {
    b.axisCount = kAxisRecords;
    if (!b.plc) {
        b.plc = open_session_plc();
        if (!b.plc) return 0;
    }
    NCSharedMemory& image = *b.image;
    set_defaults(image);
    // The bridge must be bound before count_open makes the first register exchange.
    if (b.has_bridge()) b.bridge.bind(b.bridge_lookup());
    // Nothing in this function clears the flag again; it covers the whole set-up.
    b.startUp = true;
    image.openMark = kOpenMark;
    count_open(b);
    b.hostFolder = host_program_folder();
    // Must come before read_work_offsets, which looks for its file in this folder.
    b.filesFolder = prepare_files_folder(b.hostFolder);
    read_system_and_channel(b);
    read_axis_kinds(b);
    const int axes = axes_to_set_up(image);
    for (int j = 1; j <= axes; ++j) read_axis(b, j);
    read_axis_names(b, axes);
    read_work_offsets(b);
    read_tools(b);
    set_active_tool_offsets(image);
    set_controller_era(b);
    read_spindle_and_parameters(b);
    set_power_on_modal_codes(image, b.mode);
    b.write_register(3, 25, b.mode.group8Default);
    b.macros.clear_values();
    return 1;
}

}  // namespace nolvex
