/*
 * Gathers the machine's faults into one word of flags and turns such a word into the report text.
 * machine_error_flags reads the live status and, for a NextMove controller, adds the flags of
 * device_error_flags. machine_error_report walks a table for the single faults and then lists the
 * limited axes bit by bit. The two share nothing but the flag layout, so a report can be made
 * later from a stored word. The texts must be in the string table before they are loaded, which
 * the report sees to itself.
 */
#include "control/panels/status_strip/machine_errors.h"

#include <mutex>

#include "control/kernel/machine/control_status.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/services/common/string_table.h"
#include "control/services/language/translate.h"

namespace {

// Ties one flag bit to the string that reports it; the table's order, not the bit value, decides
// the order of the lines.
struct FlagText {
    uint32_t flag;
    unsigned id;
};

// The order in which the error window lists them.
constexpr FlagText kFlagTexts[] = {
    {ERR_DISCONNECTED, IDS_ERR_DISCONNECTED},
    {ERR_KEYLOCK, IDS_ERR_KEYLOCK},
    {ERR_ENCODER, IDS_ERR_ENCODER},
    {ERR_SHUTDOWN, IDS_ERR_SHUTDOWN},
    {ERR_ESTOP, IDS_ERR_ESTOP},
    {ERR_DOOR, IDS_ERR_DOOR},
    {ERR_AIR, IDS_ERR_AIR},
    {ERR_SPINDLE_HOT, IDS_ERR_SPINDLE_HOT},
    {ERR_SPINDLE_FAULT, IDS_ERR_SPINDLE_FAULT},
};

// Must agree with the four bits of ERR_LIMIT_AXES and with the spacing of the negative and
// software groups.
constexpr int kLimitAxes = 4;

// A NextMove card's status bits behind the machine's own faults.
constexpr int kAirPressureGoodBit = 4;
// This bit and the air pressure bit are on when things are well, the reverse of the fault bits
// below.
constexpr int kKeylockClearBit = 34;
// Configuration flags under which missing air pressure is an error even
// without an active tool changer.
constexpr uint32_t kAirRequiredFlags = 0x218;

struct StatusBitFlag {
    int bit;
    uint32_t flag;
};
constexpr StatusBitFlag kDeviceFaultBits[] = {
    {116, ERR_ENCODER},
    {117, ERR_SHUTDOWN},
    {125, ERR_SPINDLE_HOT},
    {126, ERR_SPINDLE_FAULT},
};

uint32_t device_error_flags(const ControlContext* ctx, const ControllerReadings& readings) {
    uint32_t flags = 0;
    for (const StatusBitFlag& b : kDeviceFaultBits)
        if (ctl_input_on(ctx, b.bit)) flags |= b.flag;
    // A device flag of 0x8 meets the 0x218 mask and makes air necessary; 0x81 does not, so low air
    // then goes unreported unless a changer is active.
    const bool airNeeded = readings.toolChangerActive || (readings.deviceFlags & kAirRequiredFlags);
    if (airNeeded && !ctl_input_on(ctx, kAirPressureGoodBit)) flags |= ERR_AIR;
    if (!ctl_input_on(ctx, kKeylockClearBit)) flags |= ERR_KEYLOCK;
    return flags;
}

}  // namespace

void register_machine_status_strings() {
    static std::once_flag once;
    // Several callers register before loading a text, so repeated calls must be harmless.
    std::call_once(once, [] {
        shell::add_res_strings({
            {IDS_NO_ERRORS, "No Errors to Report"},
            {IDS_ERR_ESTOP, "E-Stop: Emergency Stop Pressed. Release E-Stop to operate machine"},
            {IDS_ERR_DOOR, "Door: Door Opened. Close Door to operate spindle or run a program"},
            {IDS_LIMITS, "Limits: "},
            {IDS_NEGATIVE, "Negative "},
            {IDS_POSITIVE, "Positive "},
            {IDS_SOFTWARE, " Software"},
            {IDS_LIMIT_HIT, " Limit Hit - Move away from limit."},
            {IDS_ERR_SHUTDOWN, "Shutdown:  Machine Shutting Down. Turn Machine's switch ON to restore power"},
            {IDS_ERR_DISCONNECTED,
             "Machine is Disconnected. Please check connection and power and restart the software"},
            {IDS_ERR_ENCODER, "Encoder:  Encoder Error Detected. Refer to User's Guide or contact Technical Support"},
            {IDS_ERR_KEYLOCK, "Keylock:  Machine Keylock Activated. Unlock machine to operate it"},
            {IDS_ERR_AIR, "Air: Air Pressure is low. Air Devices may not function properly"},
            {IDS_ERR_SPINDLE_HOT,
             "Spindle Hot:  Spindle Temperature too high. Wait for spindle to cool before continuing."},
            {IDS_ERR_SPINDLE_FAULT,
             "Spindle Fault:  Spindle Reported a Fault. Use 'Setup Spindle' dialog to reset spindle"},
            {IDS_PRESS_FOR_REPORT, "Press for Error Report"},
        });
    });
}

uint32_t machine_error_flags(const ControlContext* ctx, const ControllerReadings& readings) {
    // Without the controller's connection every other reading is stale.
    if (!ctl_input_on(ctx, kConnectedInput)) return ERR_DISCONNECTED;
    uint32_t flags = 0;
    const uint32_t limits = ctl_live_status(ctx).limitMask & ERR_LIMIT_AXES;
    // Negative bits count just for axes that are tripped. With limits 0x5 and a negative mask of
    // 0x4 the result is 0x5 | 0x40 = 0x45: the first axis positive, the third negative.
    if (limits) flags |= limits | ((limits & ctl_live_status(ctx).negLimitMask) << 4);
    const uint32_t interlocks = ctl_live_status(ctx).interlocks;
    if (interlocks & 0x2) flags |= ERR_DOOR;
    if (interlocks & 0x1) flags |= ERR_ESTOP;
    // The NextMove context's input set is the card's status image.
    if (ctl_live_status(ctx).kind == KIND_NEXTMOVE) flags |= device_error_flags(ctx, readings);
    return flags;
}

std::string machine_error_report(uint32_t flags, const char* axisLetters) {
    register_machine_status_strings();
    std::string text;
    for (const FlagText& f : kFlagTexts) {
        if (!(flags & f.flag)) continue;
        // The line break goes before an entry, not after it, so the report has no trailing
        // newline.
        if (!text.empty()) text += "\n";
        text += shell::load_res_string(f.id);
    }
    if (flags & ERR_LIMIT_AXES) {
        if (!text.empty()) text += "\n\n";
        text += shell::load_res_string(IDS_LIMITS) + "\n";
        bool first = true;
        for (int a = 0; a < kLimitAxes; ++a) {
            if (!(flags & (1u << a))) continue;
            if (!first) text += "\n";
            first = false;
            const bool negative = flags & (0x10u << a);
            text += shell::load_res_string(negative ? IDS_NEGATIVE : IDS_POSITIVE);
            // A null pointer or a terminator at this index falls back to the default letter. The
            // array must be readable up to the highest limited axis.
            text += axisLetters && axisLetters[a] ? axisLetters[a] : "XYZA"[a];
            if (flags & (0x100u << a)) text += shell::load_res_string(IDS_SOFTWARE);
            text += shell::load_res_string(IDS_LIMIT_HIT);
        }
    }
    if (flags == 0) text = shell::load_res_string(IDS_NO_ERRORS);
    return text;
}
