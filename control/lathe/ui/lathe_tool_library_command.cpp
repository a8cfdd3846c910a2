/*
 * Runs the lathe's tool library set-up and brings the machine into line with the result. A
 * confirmed set-up checks the current tool, the turret's stations and the tool offset in that
 * order. Server faults are logged and shown instead of reaching the frame. The caller's reset of
 * the tool table follows in each of these cases.
 */
#include "control/lathe/ui/lathe_tool_library_command.h"

#include <QWidget>
#include <string>

#include "Turnkit/ui/dlg_turnkit.h"
#include "control/frame/tool_library_port.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/control_status.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/lathe/lathe_tool_setup.h"
#include "control/lathe/tool_library_client.h"
#include "control/lathe/ui/lathe_tool_library_port.h"
#include "control/services/common/message_box.h"
#include "control/tooling/ui/tool_dialog_texts.h"
#include "control/verify/machine3d/ui/cnc3d_frame.h"
#include "platform/log/logger.h"
#include "ui/windows/window_registry.h"

namespace lathe {

namespace {

constexpr const char* kServerFault = "The tool library reported a fault: %s";
constexpr int kFirstTool = 0;

// The machine after a confirmed set-up: the tools may have changed under it.
void take_confirmed_library(ControlContext* ctx, int toolBefore) {
    // If tool 7 was current and is no longer valid, tool 0 takes its place. This comes before the
    // offset refresh, which would otherwise still work with the old tool.
    if (!ctl_tool_valid(ctx, toolBefore)) ctl_set_current_tool(ctx, 0);
    // A manual-change holder keeps no station table to check.
    if (CATC* changer = ctx->toolChanger; atc_is_active() && changer && !changer->manualChange)
        changer->ValidateStations();
    ctl_refresh_tool_offset(ctx);
    // The number is compared after the update: 7 before and 0 now brings the message, while an
    // unchanged 7 stays silent.
    if (ctl_live_status(ctx).currentTool != toolBefore)
        tool_message(IDS_CURRENT_TOOL_RESET, shell::MB_OK | shell::MB_ICONINFORMATION);
}

void report_fault(const ComError& error) {
    platform::log_message(platform::LOG_ERROR, std::string("Tool library set-up: ") + error.what());
    std::string text = kServerFault;
    // The placeholder is replaced as plain text, so percent signs in the fault's own message are
    // not read as formats.
    text.replace(text.find("%s"), 2, error.what());
    shell::show_message(text, shell::MB_OK | shell::MB_ICONERROR);
}

}  // namespace

int run_lathe_tool_library(QWidget* frame, ControlContext* ctx, CTToolLibrary& library,
                           const std::function<void()>& resetToolTable) {
    if (ctx == nullptr) return 0;
    int confirmed = 0;
    try {
        // Read before the dialog opens, as the set-up may change the current tool.
        const int toolBefore = ctl_live_status(ctx).currentTool;
        const auto window = static_cast<std::int32_t>(ui::window_handle(frame));
        const int result = setup_at_current_position(ctx, library, kFirstTool, window);
        if (setup_confirmed(result)) {
            take_confirmed_library(ctx, toolBefore);
            // Set last, so a fault while the machine is being updated returns 0 even though the
            // operator confirmed.
            confirmed = 1;
        }
    } catch (const ComError& error) {
        report_fault(error);
    }
    // Files written by the dialog's Save stay written even on Cancel: the 3D
    // machine's tools are taken again in every case.
    if (resetToolTable) resetToolTable();
    return confirmed;
}

int run_lathe_tool_library_command(QWidget* frame, ControlContext* ctx) {
    const std::shared_ptr<CTToolLibrary> library = app_lathe_tool_library();
    // Without a library nothing is opened and the 3D model's tool table is left alone.
    if (!library) return 0;
    return run_lathe_tool_library(frame, ctx, *library, [] {
        if (auto model = machine3d::program_machine_model()) model->ResetToolTable();
    });
}

void install_lathe_tool_library_command() {
    // The set-up dialogs are installed before the command that leads to them is registered.
    turnkit_ui::install_turnkit_setup_dialogs();
    set_tool_library_command(run_lathe_tool_library_command);
}

}  // namespace lathe
