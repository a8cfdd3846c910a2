/*
 * Takes the context's run flags through a modal dialog and writes them back only if it was
 * accepted; a null context counts as rejected.
 */
#include "control/panels/run_dialogs/run_settings_command.h"

#include "control/kernel/core/control_context.h"
#include "control/panels/run_dialogs/dlg_run_set.h"

int run_settings_command(QWidget* parent, ControlContext* ctx) {
    if (ctx == nullptr) return QDialog::Rejected;
    CDlgRunSet dialog(parent, ctx);
    run_set_from_flags(dialog, ctx->runFlags);
    const int result = dialog.exec();
    if (result == QDialog::Accepted) run_set_apply(dialog, ctx);
    return result;
}
