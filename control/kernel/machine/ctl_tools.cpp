// Tools, the tool changer, handler tables, actions and small services.
#include <cstdio>
#include <cstring>

#include "control/kernel/machine/tool_change_atc.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/ctl_slots.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/core/settings_service.h"

// Answers questions about tools from the kernel's tool services, the tool changer and the offset
// registers, and maintains the record's tables of handlers, hooks, transforms and actions. The
// table setters check the command type before they write and return 0 if it is out of range.
// Reference point commands are built as text lines and run with the tool changer in direct mode.
bool ctl_tool_valid(ControlContext* ctx, int tool) {
    return tool >= 0 && tool <= ctl_tool_count(ctx) && kernel_services().tools.defined(tool);
}

int ctl_tool_count(ControlContext*) { return kernel_services().tools.count(); }

// Stations count from 1 in the tool data and from 0 in the result, so station 3 of 8 gives 2.
// Without a changer, or with a station out of range, the result is 0, the same as for station 1.
int ctl_tool_station(ControlContext* ctx, int tool) {
    if (tool == 0) return kernel_services().tools.noToolStation;
    const int station = kernel_services().tools.station(tool);
    const int stations = ctx->toolChanger ? ctx->toolChanger->stationCount : 0;
    if (station < 1 || station > stations) return 0;
    return station - 1;
}

// During a run a length register of 0 or more takes precedence over the tool's own height. The low
// eight bits pick the offset and 0x100 reverses its sign, so 0x102 gives minus offset 2; an index
// past the table gives 0.
double ctl_tool_length(ControlContext* ctx, int tool) {
    const int32_t reg = ctx->lengthRegister;
    if (ctx->HasRunFlags(RUN_RUNNING) && reg >= 0) {
        const std::size_t index = static_cast<std::size_t>(reg & 0xFF);
        const double value = index < ctx->toolOffsets.size() ? ctx->toolOffsets[index] : 0.0;
        return (reg & 0x100) ? -value : value;
    }
    return kernel_services().tools.height(tool);
}

void ctl_tool_length_point(ControlContext* ctx, int tool, double out[4]) {
    out[0] = out[1] = out[2] = out[3] = 0.0;
    // When this service is set it supplies the whole point, and ctl_tool_length with its register
    // is not consulted.
    if (const auto& offsetPoint = kernel_services().tools.offsetPoint) {
        offsetPoint(tool, out);
        return;
    }
    out[2] = ctl_tool_length(ctx, tool);
}

double ctl_tool_diameter(ControlContext*, int tool) { return kernel_services().tools.diameter(tool); }

double ctl_tool_diameter_offset(ControlContext*, int tool) { return kernel_services().tools.diameterOffset(tool); }

CATC* ctl_create_atc(ControlContext* ctx) {
    // The back-end's changer is used only if its slot succeeds and has left one in the context.
    // Otherwise a plain one is allocated, which is not stored in the context here, so the caller
    // must keep the pointer.
    if (ctx->HasCapability(CAP_ATC) && call_slot(ctx, &ControllerOps::ops_create_atc, 0) && ctx->toolChanger)
        return ctx->toolChanger;
    return new CATC();
}

int ctl_add_action(ControlContext* ctx, int32_t group, int32_t code, ActionFunction function) {
    if (!ctx || !function) return 0;
    ctx->actions.push_back(ActionEntry{group, code, function});
    return 1;
}

CommandHandler ctl_get_handler(ControlContext* ctx, int type) {
    if (!ctx || !ctx->handlers || type < 0 || type >= COMMAND_TYPE_COUNT) return nullptr;
    return ctx->handlers[type];
}

// A null handler is accepted and empties the entry.
int ctl_set_handler(ControlContext* ctx, int type, CommandHandler handler) {
    if (!ctx || !ctx->handlers || type < 0 || type >= COMMAND_TYPE_COUNT) return 0;
    ctx->handlers[type] = handler;
    return 1;
}

int ctl_set_message_hook(ControlContext* ctx, int type, CommandHandler hook, uint8_t messages) {
    if (!ctx || type < 0 || type >= COMMAND_TYPE_COUNT) return 0;
    // A null hook or an empty message mask removes the hook, so a hook and its mask are stored
    // only together.
    ctx->messageHooks[type] = hook && messages ? MessageHook{hook, messages} : MessageHook{};
    return 1;
}

int ctl_set_transform(ControlContext* ctx, int type, TransformHandler transform) {
    if (!ctx || !ctx->transforms || type < 0 || type >= COMMAND_TYPE_COUNT) return 0;
    ctx->transforms[type] = transform;
    return 1;
}

// A nonzero query only asks whether the back-end can show its information, without showing it.
int ctl_show_controller_info(ControlContext* ctx, int query) {
    if (!has_slot(ctx, &ControllerOps::ops_show_info)) return 0;
    if (!query) ctx->ops->ops_show_info(ctx);
    return 1;
}

int ctl_max_axes() { return kernel_services().tools.offsetAxes; }

int ctl_tool_length_axes() { return ctl_max_axes(); }

// Null and empty text count as equal.
int text_differs(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : "") != 0 ? 1 : 0; }

// Indexes 0 to 5 give G54 to G59; from 6 on the names run U01, U02 and so on.
std::string ctl_coord_system_name(int index) {
    char name[16];
    if (index <= 5)
        std::snprintf(name, sizeof name, "G5%d", index + 4);
    else
        std::snprintf(name, sizeof name, "U%02d", index - 5);
    return name;
}

// The setting may hold several lines parted by '~', so "A~B" gives two; without a setting one
// built-in line is used. quick matters only when set is nonzero.
std::vector<std::string> ctl_reference_point_lines(int set, int quick) {
    const char* key = !set ? "RefPtCheck" : (quick ? "RefPtSetQuick" : "RefPtSet");
    const std::string text = app_settings().GetSettingString(key, "");
    std::vector<std::string> lines;
    if (text.empty()) {
        lines.emplace_back(!set ? "G27" : (quick ? "G28Q1" : "G28"));
    } else {
        std::size_t begin = 0;
        for (;;) {
            const std::size_t tilde = text.find('~', begin);
            // At the last piece tilde is npos, and substr cuts the oversized length to the rest of
            // the text. A trailing '~' therefore adds an empty last line.
            lines.push_back(text.substr(begin, tilde - begin));
            if (tilde == std::string::npos) break;
            begin = tilde + 1;
        }
    }
    // The line end is added here for both sources, so the setting's pieces need not carry one.
    for (auto& line : lines) line += "\r\n";
    return lines;
}

int ctl_reference_point(ControlContext* ctx, int set, int quick) {
    return ctl_run_direct_lines(ctx, ctl_reference_point_lines(set, quick));
}
