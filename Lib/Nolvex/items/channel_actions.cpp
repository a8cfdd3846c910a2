/*
 * Serves the channel items that need more than a plain register access: program selection, syntax
 * check, tool, feed hold and override, spindle, jog feed selection, inclination and mode bits. A
 * query typically brings a controller register into the channel record or the broker, a read
 * answers from that memory, and a write drives the controller. For feed, spindle speed, spindle
 * mode and inclination the memory changes only after the register write has succeeded. The items
 * lean on each other's state: feed hold and override share one register, spindle mode and mode
 * bits share another, and both tool items share the pending request and the PLC status bytes.
 */
#include "Lib/Nolvex/items/channel_actions.h"
#include "Lib/Nolvex/stream/stream_dialect.h"

#include <cmath>
#include <string>

#include "Lib/Nolvex/image/dialect.h"
#include "Lib/Nolvex/image/numeric.h"
#include "Lib/Nolvex/image/text_field.h"
#include "Lib/Nolvex/items/channel_control.h"
#include "Lib/Nolvex/items/item_patterns.h"
#include "Lib/Nolvex/items/system_steps.h"
#include "Lib/Nolvex/stream/refresh.h"
#include "Lib/Nolvex/stream/tool_life.h"
#include "Lib/Nolvex/stream/tracking.h"
#include "platform/log/logger.h"
#include "platform/time/clock.h"

namespace nolvex {

namespace {

// PLC status bytes 13 (requested tool) and 14 (chosen tool); without the PLC
// memory they read 0 and take nothing.
uint8_t status_byte(Broker& b, int k) { return b.plc ? load_shared(b.plc->data.status[k]) : 0; }
// The value is cut to its low eight bits, so a tool number of 300 would be kept as 44.
void set_status_byte(Broker& b, int k, int value) {
    if (b.plc) store_shared(b.plc->data.status[k], static_cast<uint8_t>(value));
}

void request_tool(Broker& b, int32_t number) {
    NCChannelRecord& c = channel_of(b);
    if (b.image->protocolTag[0] != 'E') store_shared(c.requestCode, number);
    // The kind is what marks a request as pending, and both tool selections test it for 0. It is
    // therefore stored after the code, so that the code is in place when the request shows up.
    store_shared(c.requestKind, kRequestT);
}

// A worn tool gives way to the first other tool of its group with life
// left; only tool numbers 1-32 name a record, any other has no sister.
int32_t sister_of(const NCSharedMemory& m, int32_t n) {
    if (n < 1 || n > kToolRecords) return n;
    const NCToolRecord& tool = m.tools[n - 1];
    // A tool with life left, or one without a group, stays as it is.
    if (!worn_out(life_of(m, tool)) || tool.group <= 0) return n;
    for (int k = 1; k <= kToolRecords; ++k) {
        const NCToolRecord& other = m.tools[k - 1];
        const ToolLife life = life_of(m, other);
        // The search starts at 1, so the lowest number wins. A tool without a life limit is never
        // picked as a sister. With tools 3 and 7 in group 2, tool 3 worn and 7 not, asking for 3
        // gives 7. If nothing fits, the worn tool itself is returned.
        if (k != n && other.group == tool.group && life.limit > 0 && life.remaining() > 0) return k;
    }
    return n;
}

int32_t select_tool(Broker& b, uint8_t t) {
    NCSharedMemory& m = *b.image;
    NCChannelRecord& c = m.channels[0];
    // Has to come first, because t - 1 indexes the tool records below.
    if (t > kToolRecords) return NC_ERR_RANGE;
    // With no request pending and tWordFormat 0, the change is only requested and currentTool
    // stays as it is. Tool 0, a pending request or another format goes directly to register 8/6.
    if (load_shared(c.requestKind) == 0 && m.tWordFormat == 0 && t != 0) {
        const int32_t n = sister_of(m, m.tools[t - 1].toolNumber);
        // Byte 13 keeps the record that was asked for, byte 14 the tool that sister_of chose. If
        // record 3 has tool number 3 and its sister is 7, the bytes become 3 and 7 and the request
        // carries 7.
        set_status_byte(b, 13, t);
        set_status_byte(b, 14, n);
        request_tool(b, n);
        return NC_OK;
    }
    const RegisterResult r = write_register_item(b, 8, 6, t, Strictness::FollowLink);
    // Leaving here keeps the status byte, currentTool and the tool data in step with a controller
    // that did not take the change.
    if (!r.done) return r.status;
    set_status_byte(b, 13, t);
    store_shared(c.currentTool, t);
    tool_selected(m, t);
    return NC_OK;
}

int32_t select_tool_number(Broker& b, uint8_t n) {
    NCChannelRecord& c = channel_of(b);
    // A request needs a tool already noted in byte 14. Without PLC memory that byte reads 0, so
    // the number is then stored and written directly.
    if (load_shared(c.requestKind) == 0 && status_byte(b, 14) != 0 && n != 0) {
        set_status_byte(b, 13, FindToolByNumber(b, n));
        set_status_byte(b, 14, n);
        request_tool(b, n);
        return NC_OK;
    }
    store_shared(c.toolNumber, n);
    // Fills byte 14 only when it is empty. Once it holds a tool, the next nonzero number takes the
    // request path above.
    if (status_byte(b, 14) == 0) set_status_byte(b, 14, n);
    b.write_register(8, 12, n);
    return NC_OK;
}

int32_t query_tool(Broker& b) {
    int32_t value = 0;
    const RegisterResult r = query_register(b, 8, 6, value, Strictness::FollowLink);
    // A number outside the tool records is not stored: the old tool stays, while the status is
    // still that of the query.
    if (r.done && value >= 0 && value <= kToolRecords) store_shared(channel_of(b).currentTool, value);
    return r.status;
}

int32_t query_tool_number(Broker& b) {
    int32_t value = 0;
    const RegisterResult r = query_register(b, 8, 12, value, Strictness::FollowLink);
    if (r.done) {
        store_shared(channel_of(b).toolNumber, static_cast<uint8_t>(value));
        // Noting the controller's tool in byte 14 also opens the request path of
        // select_tool_number for a nonzero tool.
        set_status_byte(b, 14, static_cast<uint8_t>(value));
    }
    return r.status;
}

// An item whose query and write are actions of their own.
template <typename T>
int32_t action_item(Broker& b, const NCObjectAddress& a, void* data, T& field, int32_t (*query)(Broker&),
                    int32_t (*write)(Broker&, T)) {
    // Only query and write leave the shared memory. T is deduced from the field and from the write
    // function alike, so both must have the same type.
    switch (a.op) {
    case NC_OP_QUERY: return query(b);
    case NC_OP_READ: put(data, load_shared(field)); return NC_OK;
    case NC_OP_WRITE: return write(b, take<T>(data));
    default: return NC_ERR_OPERATION;
    }
}

// The speed the controller turns at: under constant surface speed the
// surface speed at the current X.
double spindle_command(const NCChannelRecord& c, double speed) {
    if (load_shared(c.modalCodes[16]) != 96) return speed;
    // Turns a surface speed into revolutions with X as the radius: speed 100 at X 25 gives 1000 /
    // (2 * pi * 25) * 100, about 636.6. The lower limit of 1e-7 prevents a division by zero at the
    // centre line, where the result becomes very large instead.
    double s = 1000.0 / (kTwoPi * std::max(std::fabs(load_shared(c.programPosition[0])), 1e-7)) * speed;
    // Unless code 21 (metric) is active, the surface speed is in feet, and the factor turns it
    // into metres: the 636.6 above becomes about 194.
    if (load_shared(c.modalCodes[3]) != 21) s *= 0.3048;
    return s;
}

double active_work_offset_x(const NCSharedMemory& m) {
    // Codes 54-59 pick rows 0-5 of the basic table, and codes from 60 on count rows of the
    // extended table from 0: 56 is row 2 of the first, 62 row 2 of the second. Any other code
    // means no offset.
    const int code = load_shared(m.channels[0].modalCodes[10]);
    if (code >= 54 && code <= 59) return m.workOffsets[code - 54][0];
    if (code >= 60 && code - 60 < kExtendedOffsetRows) return m.extendedWorkOffsets[code - 60][0];
    return 0;
}

bool spindle_positioning(Broker& b) { return load_shared(channel_of(b).spindleState) == 3; }

int32_t turn_spindle(Broker& b, uint8_t v) {
    NCSharedMemory& m = *b.image;
    NCChannelRecord& c = m.channels[0];
    if (load_shared(m.eStop) || c.spindleMode == 2) return NC_OK;
    if (spindle_positioning(b)) {
        // A failed write counts as an error only when the connection is gone. Otherwise the wait
        // below decides.
        if (!b.write_register(0, 620, 0) && !load_shared(m.connected)) return NC_ERR_LINK;
        // The spindle has to leave positioning before it may turn. The state is changed outside
        // this loop, which looks at it every 10 ms for about 300 ms at most. If it still reads 3
        // after that, the turn is dropped without an error.
        for (int i = 0; i < 30 && spindle_positioning(b); ++i) platform::sleep_ms(10);
        if (spindle_positioning(b)) return NC_OK;
    }
    // The sign gives the direction: state 1 writes 1 and state 2 writes -1. A stop writes 0 to the
    // same register.
    return write_register_item(b, 1, 13, v == 1 ? 1 : -1, Strictness::FollowLink).status;
}

int32_t set_spindle_state(Broker& b, uint8_t v) {
    NCSharedMemory& m = *b.image;
    NCChannelRecord& c = m.channels[0];
    switch (v) {
    case 0:
        if (c.spindleMode == 2) return NC_OK;
        // A positioning spindle is released through 0/620. The turn register 1/13 is used for the
        // stop in the other states.
        if (spindle_positioning(b)) return write_register_item(b, 0, 620, 0, Strictness::FollowLink).status;
        return write_register_item(b, 1, 13, 0, Strictness::FollowLink).status;
    case 1:
    case 2: return turn_spindle(b, v);
    case 3:
        // Positioning is skipped without an error during an emergency stop and in spindle mode 0,
        // just as turning is skipped in mode 2.
        if (load_shared(m.eStop) || c.spindleMode == 0) return NC_OK;
        return write_register_item(b, 0, 620, 1, Strictness::FollowLink).status;
    default: return NC_OK;
    }
}

int32_t set_spindle_mode(Broker& b, uint8_t mode) {
    if (mode > 2) return NC_OK;
    // Register 3/56 gets 1 for both mode 1 and mode 2, so bit 0x8000 of 8/35 is what tells them
    // apart. Only that bit is changed, because the register also carries the mode bits of
    // ModeBitsItem.
    const int32_t changed =
        rewrite_register(b, 8, 35, [mode](int32_t w) { return mode == 2 ? (w | 0x8000) : (w & ~0x8000); });
    // The second register is written only if the first change succeeded, and spindleMode follows
    // only after both.
    if (changed != NC_OK || !b.write_register(3, 56, mode == 2 ? 1 : mode))
        return changed != NC_OK ? changed : register_failure(b, Strictness::FollowLink);
    channel_of(b).spindleMode = mode;
    return NC_OK;
}

bool inclination_supported(Broker& b) { return firmware_above(b.firmware(), "30000000"); }

void keep_inclination(Broker& b, double angle) {
    // The angle is in degrees. Cosine and sine are worked out here once, so that users of the
    // inclination need not repeat it.
    store_shared(channel_of(b).inclination, angle);
    b.channelValues.inclinationCos = std::cos(angle * kDegrees);
    b.channelValues.inclinationSin = std::sin(angle * kDegrees);
}

// In a start or a wait the run is stopped first; threading and tapping
// blocks only lose the spindle.
int32_t stop_before_selection(Broker& b) {
    ChannelLink& l = *b.link;
    // The block at the cursor decides how to stop: codes 32, 74 and 84 are the threading and
    // tapping blocks.
    const BlockRingEntry& e = l.stream.ring[l.stream.cursorIndex.load()];
    const uint8_t code = e.block.code;
    if (code != 32 && code != 74 && code != 84) {
        StopProgram(b);
    } else {
        uint8_t off = 0;
        ServeRequest({NC_OP_WRITE, NC_CLASS_CHANNEL, 98, 0, 0}, &off);
    }
    const uint64_t start = platform::now_ms();
    // The stop is finished elsewhere, so the flag is polled every 10 ms up to kControllerWaitMs.
    // After a timeout the selection still goes ahead if the controller is connected, otherwise it
    // ends with a link error.
    while (l.stopPending.load()) {
        if (platform::now_ms() - start >= kControllerWaitMs) {
            platform::log_printf(platform::LOG_WARNING, "The controller did not finish the stop within %u ms",
                                 kControllerWaitMs);
            return load_shared(b.image->connected) ? NC_OK : NC_ERR_LINK;
        }
        platform::sleep_ms(10);
    }
    return NC_OK;
}

}  // namespace

int32_t ProgramItem(Broker& b, const NCObjectAddress& a, void* data) {
    NCChannelRecord& c = channel_of(b);
    if (a.op == NC_OP_READ) {
        put_text(data, c.programPath);
        return NC_OK;
    }
    if (a.op != NC_OP_WRITE) return a.op == NC_OP_QUERY ? NC_OK : NC_ERR_OPERATION;
    const char* text = take<const char*>(data);
    const std::string path = text ? text : "";
    const uint8_t state = channel_state(b);
    // During a search the new path is only put aside for later, so the running search is not
    // disturbed.
    if (state == kChannelSearching) {
        DeferProgramSelection(b, path.c_str());
        return NC_OK;
    }
    // Relies on the order of the state constants: states above searching ignore the selection and
    // still report NC_OK. The two states tested next must therefore stay below it.
    if (state > kChannelSearching) return NC_OK;
    if (state == kChannelStartRequested || state == kChannelWaiting) {
        if (const int32_t stopped = stop_before_selection(b); stopped != NC_OK) return stopped;
    }
    // The buffer has the size of programPath, so the break file and the selection work with the
    // same text that fits the record.
    char cut[sizeof c.programPath];
    store_text(cut, path);
    // The path "a.nc" gives "a.nc.brk". An empty path clears the name, so no stray ".brk" is left
    // behind.
    b.channelValues.breakFile = cut[0] ? std::string(cut) + ".brk" : std::string();
    return SelectProgram(b, cut);
}

int32_t SyntaxCheckItem(Broker& b) {
    ClearChannelStatus(*b.image, 0);
    // The object lives until the function returns and so spans the whole check. The status is
    // cleared before it, and the macros are prepared before the program is read.
    const NotedCheckStart noted(b);
    b.macros.begin_check();
    check_channel_program();
    return NC_OK;
}

int32_t ToolItem(Broker& b, const NCObjectAddress& a, void* data) {
    return action_item(b, a, data, channel_of(b).currentTool, query_tool, select_tool);
}

int32_t ToolNumberItem(Broker& b, const NCObjectAddress& a, void* data) {
    return action_item(b, a, data, channel_of(b).toolNumber, query_tool_number, select_tool_number);
}

int32_t FeedHoldItem(Broker& b, const NCObjectAddress& a, void* data) {
    NCChannelRecord& c = channel_of(b);
    if (a.op != NC_OP_WRITE) return read_only_item(a, data, c.feedHold);
    const bool hold = take<uint8_t>(data) != 0;
    const uint8_t override = load_shared(c.feedOverride);
    // There is no override to go back to, so the release is ignored and the hold stays until a
    // nonzero override is written.
    if (!hold && override == 0) return NC_OK;
    // Hold and override share register 3/21. A hold writes 0 but leaves feedOverride alone: with
    // 80 set, the hold writes 0 and the release writes 80 again.
    const RegisterResult r = write_register_item(b, 3, 21, hold ? 0 : override, Strictness::FollowLink);
    if (r.done) store_shared(c.feedHold, hold);
    return r.status;
}

int32_t FeedOverrideItem(Broker& b, const NCObjectAddress& a, void* data) {
    NCChannelRecord& c = channel_of(b);
    if (a.op == NC_OP_QUERY) {
        // While held, the register contains the 0 of the hold. Querying it would overwrite the
        // override that the release needs.
        if (load_shared(c.feedHold)) return NC_OK;
        int32_t value = 0;
        const RegisterResult r = query_register(b, 3, 21, value, Strictness::FollowLink);
        if (r.done) {
            store_shared(c.feedOverride, static_cast<uint8_t>(value));
            // An override of 0 counts as a hold, whether it comes from the controller or from the
            // write below. A nonzero one ends the hold.
            store_shared(c.feedHold, value == 0);
        }
        return r.status;
    }
    if (a.op != NC_OP_WRITE) return read_only_item(a, data, c.feedOverride);
    const uint8_t p = take<uint8_t>(data);
    const RegisterResult r = write_register_item(b, 3, 21, p, Strictness::FollowLink);
    if (r.done) {
        store_shared(c.feedOverride, p);
        store_shared(c.feedHold, p == 0);
    }
    return r.status;
}

int32_t WriteSpindleSpeed(Broker& b, double speed) {
    NCSharedMemory& m = *b.image;
    NCChannelRecord& c = m.channels[0];
    const RegisterResult r = write_register_item(
        b, 3, 31, to_register(Conversion::Whole, spindle_command(c, speed), {}), Strictness::FollowLink);
    if (!r.done) return r.status;
    // The record keeps the speed as commanded, while the register got the value converted by
    // spindle_command.
    store_shared(c.spindleSpeed, speed);
    // The negated sum of all X offsets in force. With external offset 1, shift 0.5, tool 2 and
    // work offset 10 it is -13.5, written to 1/15 as -135000. Register 1/14 then tells whether
    // constant surface speed is on.
    const double zero =
        -load_shared(c.externalWorkOffset[0]) - m.workShift[0] - c.activeToolOffset[0] - active_work_offset_x(m);
    b.write_register(1, 15, to_register(Conversion::Whole, 10000 * zero, {}));
    b.write_register(1, 14, load_shared(c.modalCodes[16]) == 96 ? 1 : 0);
    return NC_OK;
}

int32_t SpindleSpeedItem(Broker& b, const NCObjectAddress& a, void* data) {
    NCChannelRecord& c = channel_of(b);
    switch (a.op) {
    case NC_OP_QUERY: return query_into(b, {3, 31}, c.spindleSpeed);
    case NC_OP_READ: put(data, load_shared(c.spindleSpeed)); return NC_OK;
    case NC_OP_WRITE: return WriteSpindleSpeed(b, take<double>(data));
    default: return NC_ERR_OPERATION;
    }
}

int32_t SpindleStateItem(Broker& b, const NCObjectAddress& a, void* data) {
    // A write is a command and does not store spindleState, so a read straight after it can still
    // show the old state.
    if (a.op == NC_OP_WRITE) return set_spindle_state(b, take<uint8_t>(data));
    return read_only_item(a, data, channel_of(b).spindleState);
}

int32_t SpindleModeItem(Broker& b, const NCObjectAddress& a, void* data) {
    NCChannelRecord& c = channel_of(b);
    switch (a.op) {
    case NC_OP_QUERY: {
        // Register 3/56 alone cannot tell mode 1 from mode 2. The flags in 8/35 are therefore
        // applied afterwards, on top of the value stored here.
        if (const int32_t status = query_into(b, {3, 56}, c.spindleMode); status != NC_OK) return status;
        int32_t word = 0;
        const RegisterResult r = query_register(b, 8, 35, word, Strictness::FollowLink);
        if (r.done) ApplyModeFlags(*b.image, b.mode, word);
        return r.status;
    }
    case NC_OP_READ: put(data, c.spindleMode); return NC_OK;
    case NC_OP_WRITE: return set_spindle_mode(b, take<uint8_t>(data));
    default: return NC_ERR_OPERATION;
    }
}

int32_t JogFeedSelectItem(Broker& b, const NCObjectAddress& a, void* data) {
    NCSharedMemory& m = *b.image;
    if (a.op != NC_OP_WRITE) return read_only_item(a, data, m.channels[0].jogFeedSelect);
    const uint8_t select = take<uint8_t>(data);
    if (firmware_above(b.firmware(), "30090600")) {
        // Newer firmware runs each axis from 3/(100k + 1), so switching means copying the chosen
        // feed there, still in its encoded form. With select 1, axis 2 copies 8/128 to 3/201.
        for (int k = 1; k <= m.extraAxisCount + 3; ++k) {
            int32_t feed = 0;
            if (!b.read_register(8, 20 * k + (select ? 88 : 89), feed) || !b.write_register(3, 100 * k + 1, feed))
                return NC_ERR_LINK;
        }
    }
    // Stored only after every axis has its feed, because jog_feed uses this value to decide which
    // item is passed on to the controller.
    store_shared(m.channels[0].jogFeedSelect, select);
    return NC_OK;
}

int32_t InclinationItem(Broker& b, const NCObjectAddress& a, void* data) {
    NCChannelRecord& c = channel_of(b);
    switch (a.op) {
    case NC_OP_QUERY: {
        // Firmware without inclination is treated as standing at angle 0: a query succeeds without
        // the link, and a write is accepted and ignored.
        if (!inclination_supported(b)) {
            store_shared(c.inclination, 0.0);
            return NC_OK;
        }
        int32_t value = 0;
        const RegisterResult r = query_register(b, 3, 62, value, Strictness::FollowLink);
        // The register counts thousandths of a degree, so 1500 is 1.5.
        if (r.done) keep_inclination(b, value * 0.001);
        return r.status;
    }
    case NC_OP_READ: put(data, c.inclination); return NC_OK;
    case NC_OP_WRITE: {
        if (!inclination_supported(b)) return NC_OK;
        const double angle = take<double>(data);
        const RegisterResult r =
            write_register_item(b, 3, 62, to_register(Conversion::Whole, angle * 1000, {}), Strictness::FollowLink);
        if (r.done) keep_inclination(b, angle);
        return r.status;
    }
    default: return NC_ERR_OPERATION;
    }
}

int32_t ModeBitsItem(Broker& b, const NCObjectAddress& a, void* data) {
    switch (a.op) {
    case NC_OP_QUERY: {
        int32_t word = 0;
        const RegisterResult r = query_register(b, 8, 35, word, Strictness::FollowLink);
        if (!r.done) return r.status;
        // Bit 1 of the applied mode is reported as out of range, which matches the write below
        // taking only 0 and 1.
        return (ApplyModeFlags(*b.image, b.mode, word) & 2) ? NC_ERR_RANGE : NC_OK;
    }
    case NC_OP_READ: put<int32_t>(data, b.mode.modeValue); return NC_OK;
    case NC_OP_WRITE: {
        const int32_t v = take<int32_t>(data);
        if (v < 0 || v >= 2) return NC_ERR_RANGE;
        // Replaces bits 8 and 9 and keeps the rest, including the spindle mode bit 0x8000: 0x8300
        // with v = 1 becomes 0x8100.
        const int32_t changed = rewrite_register(b, 8, 35, [v](int32_t w) { return (w & ~0x300) | (v << 8); });
        if (changed == NC_OK) b.mode.modeValue = static_cast<uint8_t>(v);
        return changed;
    }
    default: return NC_ERR_OPERATION;
    }
}

}  // namespace nolvex
