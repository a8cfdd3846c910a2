/*
 * Starts a run or a verification, either at once or after the run start dialog. Both ways first
 * attach the program through the request's callback and then go through run_start_program, which
 * prepares the context before handing over to run control.
 */
#include "control/panels/run_dialogs/run_start_command.h"

#include <mutex>

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/run/dry_run.h"
#include "control/kernel/run/run_control.h"

namespace {

// The verify draws its path from machine zero; the machine's own position
// comes back when the verify ends.
void move_simulation_to_zero(ControlContext* ctx) {
    // The positions must be kept before the loop overwrites them, or there would be nothing to
    // restore.
    dry_run_keep_positions(ctx);
    std::lock_guard lock(ctl_position_lock());
    // At most the first four axes are zeroed: with six, axes 4 and 5 keep their positions.
    for (int i = 0; i < ctx->axisCount && i < 4; ++i) {
        ctx->axes[i].position = 0;
        ctx->axes[i].changed = 1;
    }
}

}  // namespace

void run_start_program(ControlContext* ctx, RunDocument* document, int32_t startLine, bool verify,
                       bool fromMachineZero) {
    if (verify) {
        if (fromMachineZero && ctx->kind == KIND_SIMULATION) move_simulation_to_zero(ctx);
        // Set before run_program, so the run begins as a verification.
        ctl_set_run_flags(ctx, RUN_VERIFY, 1);
    }
    ctx->startLine = startLine - 1;
    run_program(ctx, document);
    // A verify that never started gives the machine its position back at once.
    if (verify && !ctx->HasRunFlags(RUN_RUNNING)) dry_run_restore_positions(ctx);
}

int run_start_command(QWidget* parent, ControlContext* ctx, const RunStartRequest& request) {
    if (ctx == nullptr || !request.attach) return 0;
    if (request.quickRun) {
        if (request.document == nullptr || !request.attach(request.document)) return 0;
        run_start_program(ctx, request.document, 1, request.verify, false);
        return 1;
    }
    if (!request.verify && !ctl_require_homed(ctx)) return 0;

    CDlgRunStart dialog(request.document, 1, request.verify ? 1 : 0, parent, ctx);
    dialog.SetDocuments(request.documents);
    dialog.SetAccessTable(request.accessTable);
    dialog.SetMainWindow(request.mainWindow);
    if (dialog.exec() != QDialog::Accepted) return 0;

    RunDocument* chosen = dialog.Document();
    // Attaching waits until the dialog is accepted, so a cancel leaves the context's program
    // alone.
    if (chosen == nullptr || !request.attach(chosen)) return 0;
    run_start_program(ctx, chosen, dialog.StartLine(), request.verify, true);
    return 1;
}
