/*
 * Picks the operate dialog by the dynamic type of the context's tool changer and runs it modally.
 * The first cast that succeeds decides, and a null changer or one that matches no cast returns 0
 * without showing anything.
 */
#include "control/tooling/ui/operate_dialogs.h"

#include "control/kernel/machine/ctl_functions.h"
#include "control/tooling/atc4_station.h"
#include "control/tooling/atc_platter_sc.h"
#include "control/tooling/atc_table_kinds.h"
#include "control/tooling/ui/dlg_atc_4station.h"
#include "control/tooling/ui/dlg_operate_sc_atc.h"
#include "control/tooling/ui/dlg_operate_tm_atc.h"
#include "control/tooling/ui/dlg_operate_xm_atc.h"

namespace {

// The temporary dialog bound to this reference lives until the caller's full expression ends, so
// it outlasts the modal exec().
int accepted(QDialog&& dialog) { return dialog.exec() == QDialog::Accepted ? 1 : 0; }

}  // namespace

int run_operate_dialog(ControlContext* ctx, QWidget* parent) {
    CATC* changer = ctl_tool_changer(ctx);
    // The networked platter is a kind of the stepper platter: ask for it first.
    if (auto* platter = dynamic_cast<CAtcPlatterSC*>(changer)) return accepted(CDlgOperateSCATC(ctx, platter, parent));
    if (auto* platter = dynamic_cast<CAtcPlatterPV*>(changer)) return accepted(CDlgOperateXMATC(ctx, platter, parent));
    // Only the type matters here, as this dialog is given the context and no changer pointer.
    if (dynamic_cast<CAtcTableNM*>(changer)) return accepted(CDlgOperateTMATC(ctx, parent));
    if (auto* fourStation = dynamic_cast<CAtc4Station*>(changer)) return accepted(CDlgATC(ctx, fourStation, parent));
    return 0;
}
