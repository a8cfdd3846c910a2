// The commands a tool change started, one short word each.
#include <cstdio>

#include "control/kernel/exec/command_handlers.h"
#include "control/kernel/exec/tool_change_gate.h"
#include "control/tooling/atc_platter.h"
#include "control/tooling/atc_table.h"
#include "control/tooling/atc_xt_steps.h"
#include "control/tooling/tests/atc_test_support.h"

namespace atc_test {

namespace {

// "%g" drops trailing zeros, so 8.0 reads "8" and 9.5 stays "9.5", which keeps the expected traces
// short. It rounds to six significant digits, so smaller differences do not show.
std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// Lists only the axes whose bit is set in the move's mask: bits 0 and 1 with 9.5 and -1 give "G0
// X9.5 Y-1". An axis the block leaves alone is not printed, so a trace also tells which axes were
// commanded.
std::string rapid(const LineMoveData& m) {
    std::string s = "G0";
    const char* axes = "XYZA";
    for (int i = 0; i < 4; ++i)
        if (m.end.mask & (1u << i)) s += std::string(" ") + axes[i] + number(m.end.v[i]);
    return s;
}

// Names a callback by its function address and unpacks the number carried in its pointer argument.
// Many steps pack a code in the upper 16 bits and an argument in the lower 16: 0x10001 splits into
// code 1 and arg 1, which atc_step_station shows as "up 2". Others use the whole value.
std::string callback(const CallbackData& c) {
    const auto value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(c.argument));
    const uint32_t code = value >> 16, arg = value & 0xffff;
    if (c.function == atc_step_wait_air) return "air";
    if (c.function == atc_step_wait_spindle) return "spindle stopped";
    if (c.function == atc_step_sleep) return "sleep " + std::to_string(value);
    if (c.function == atc_step_set_station) return "at station " + std::to_string(value);
    if (c.function == atc_step_reference_tool) return arg ? "wizard insert" : "wizard remove";
    if (c.function == ctl_tool_change_gate) return value ? "gate off" : "gate on";
    // platter_turn_on_card is null until a test sets it; without the null test, a block with no
    // function would match it.
    if (c.function == atc_platter_turn_sim || (c.function && c.function == platter_turn_on_card)) {
        // Read as signed, so that 0xffffffff becomes -1 and prints as "home platter".
        const auto holder = static_cast<int32_t>(value);
        return holder < 0 ? "home platter" : "turn " + std::to_string(holder);
    }
    if (c.function == atc_platter_step) {
        if (code == PLATTER_DRAWBAR) return arg ? "open" : "clamp";
        if (code == PLATTER_EXTEND) return arg ? "extend" : "retract";
        return arg ? "axis on" : "axis off";
    }
    if (c.function && c.function == atc_xt_turret_handler())
        return code == XT_STEP_WAIT ? "wait turret"
                                    : "turret " + std::to_string(code) + "(" + std::to_string(arg) + ")";
    if (c.function == atc_table_step_wait_cover) return value ? "cover open?" : "cover closed?";
    if (c.function == atc_step_station) {
        // The drawbar code is tested first, since any other code is taken as a zero-based station
        // number.
        if (code == STEP_DRAWBAR) return arg ? "open" : "clamp";
        return (arg ? "up " : "down ") + std::to_string(code + 1);
    }
    if (c.function == atc_step_check) {
        if (code == STEP_CHECK_IN_POSITION) return "in position?";
        if (code == STEP_CHECK_COLLET) return arg ? "empty?" : "full?";
        // This check packs two bytes instead, the station index above the tool number: 0x0102
        // gives "station 2 has T2".
        return "station " + std::to_string(((value >> 8) & 0xff) + 1) + " has T" + std::to_string(value & 0xff);
    }
    // A function not known here still leaves an entry, so an unexpected step breaks a comparison
    // instead of vanishing.
    return "callback";
}

}  // namespace

// Lists the started commands in the order they started. Types without a case, such as CMD_PAUSE,
// are skipped, so tests that care about them have to look at the started blocks themselves.
std::vector<std::string> ChangerFixture::Trace() const {
    std::vector<std::string> out;
    for (const auto& s : started) {
        const CommandBlock& b = s.copy;
        switch (s.type) {
        case CMD_RAPID: out.push_back(rapid(b.line)); break;
        // Reuses the rapid's axis list and swaps the leading "G0" for "G1", which gives text such
        // as "G1 X8 F100".
        case CMD_FEED_MOVE: out.push_back("G1" + rapid(b.line).substr(2) + " F" + number(b.line.feed)); break;
        case CMD_DWELL: out.push_back("dwell " + std::to_string(b.intValue)); break;
        case CMD_OVERRIDES: out.push_back("overrides " + std::to_string(b.intValue)); break;
        case CMD_CALLBACK: out.push_back(callback(b.callback)); break;
        case CMD_SELECT_TOOL: out.push_back("T" + std::to_string(b.intValue)); break;
        case CMD_MESSAGE: out.push_back(std::string("msg ") + b.message.text); break;
        case CMD_SPINDLE: out.push_back("spindle " + std::to_string(b.intValue)); break;
        case CMD_OUTPUT_ON: out.push_back("on " + std::to_string(b.intValue)); break;
        case CMD_OUTPUT_OFF: out.push_back("off " + std::to_string(b.intValue)); break;
        case CMD_SPINDLE_ORIENT: out.push_back("orient " + number(b.orient.angle)); break;
        case CMD_SPINDLE_LOCK: out.push_back("lock " + std::to_string(b.intValue)); break;
        case CMD_SPINDLE_HOME: out.push_back("home spindle"); break;
        case CMD_WAIT_SPINDLE: out.push_back("wait spindle " + std::to_string(b.intValue)); break;
        case CMD_EXACT_STOP: out.push_back("exact " + std::to_string(b.intValue)); break;
        default: break;
        }
    }
    return out;
}

}  // namespace atc_test
