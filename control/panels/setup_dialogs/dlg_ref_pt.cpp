/*
 * Offers up to three ways of homing and carries out the one chosen. Each choice button closes the
 * dialog with its value in choice, and home_command hands that to home_with_choice, which also
 * works without the dialog. The dialog decides from its own copy of HomingFacts, while
 * home_with_choice marks the caller's record, so the mark reaches the next dialog opened with it.
 */
#include "control/panels/setup_dialogs/dlg_ref_pt.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <strings.h>

#include "control/kernel/machine/atc.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/interp/interp_context.h"
#include "control/panels/dialogs/dialog_core.h"
#include "control/panels/setup_dialogs/setup_widgets.h"
#include "ui/messages/message_ids.h"

CDlgRefPt::CDlgRefPt(const HomingFacts& facts, QWidget* parent, ControlContext* context)
    : CDlgBase(kTemplateId, parent, context), facts_(facts) {
    setWindowTitle("Machine Home / Reference Point");
    SetHelpTopic(kHelpIndex);
    auto* home = setup_ui::button(this, "&Home", kHome);
    home->setDefault(true);
    auto* warning = setup_ui::label(
        this, "Warning: Use 'Quick Home' only if it is safe.  Refer to the documentation for details.", kWarning);
    warning->setWordWrap(true);
    auto* choices = new QVBoxLayout;
    choices->addWidget(home);
    choices->addWidget(setup_ui::button(this, "&Quick Home", kQuickHome));
    choices->addWidget(setup_ui::button(this, "&Check Home", kCheckHome));
    choices->addWidget(warning, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(setup_ui::button(this, "Cancel", IDCANCEL_CONTROL));
    side->addWidget(setup_ui::button(this, "&Help", IDHELP_CONTROL));
    side->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(choices, 1);
    layout->addLayout(side);
}

// Compares the whole name without regard to case; a longer name that merely begins with one of
// these does not match.
bool model_without_check_home(const std::string& model) {
    for (const char* name : {"ORVALO", "Vemmo", "Ostrel", "Vettra"})
        if (strcasecmp(model.c_str(), name) == 0) return true;
    return false;
}

void CDlgRefPt::OnInitDialog() {
    ControlContext* ctx = Context();
    const bool homed = ctx && ctx->HasRunFlags(RUN_HOMED);
    setup_ui::enable_control(this, kCheckHome, homed);
    CDlgBase::OnInitDialog();
    // Quick Home needs a homed machine or permission from the facts, and in both cases no homing
    // left unfinished: homed with homingInvalid set still disables it. On the simulation this test
    // is skipped, as Quick Home there just sets positions.
    if (ctx && ctx->kind != KIND_SIMULATION)
        setup_ui::enable_control(this, kQuickHome, (homed || facts_.quickHomeAllowed) && !facts_.homingInvalid);
    // The warning moves up into the place of the missing button (the layout
    // closes the gap).
    if (model_without_check_home(facts_.model)) setup_ui::show_control(this, kCheckHome, false);
}

bool CDlgRefPt::OnControlCommand(int id, unsigned notification) {
    if (notification == ui::BN_CLICKED && (id == kHome || id == kQuickHome || id == kCheckHome)) {
        // Set before accept(), because home_command reads it as soon as exec() returns.
        choice = id == kHome ? HOME : id == kQuickHome ? QUICK_HOME : CHECK_HOME;
        QDialog::accept();
        return true;
    }
    return CDlgBase::OnControlCommand(id, notification);
}

std::vector<int> CDlgRefPt::TranslatedControls() const {
    return {kHome, kQuickHome, kCheckHome, kWarning, IDCANCEL_CONTROL};
}

int home_with_choice(ControlContext* ctx, int choice, HomingFacts& facts) {
    // This branch moves nothing and leaves facts alone. Home and Check Home on the simulation go
    // on to the common path below.
    if (ctx->kind == KIND_SIMULATION && choice == CDlgRefPt::QUICK_HOME) {
        const double zeros[4] = {0, 0, 0, 0};
        if (ctx->ops && ctx->ops->ops_set_positions) ctx->ops->ops_set_positions(ctx, zeros);
        {
            // The inner block ends the lock before the axes are marked changed and the machine
            // homed.
            std::lock_guard lock(ctl_position_lock());  // the readout thread polls the axes
            for (int i = 0; i < ctx->axisCount; ++i) ctx->axes[i].position = 0;
        }
        ctl_mark_axes_changed(ctx, 0xFF);
        ctl_set_homed(ctx, 1);
        return 1;
    }
    // Checked before the homing is marked invalid, so a refusal returns 0 with the facts
    // unchanged.
    if (atc_is_active() && ctx->toolChanger && !ctx->toolChanger->CheckClearance()) return 0;
    // Set before the sequence starts, so that a homing broken off leaves the mark behind and Quick
    // Home stays disabled. Nothing in this function clears it.
    facts.homingInvalid = true;
    // The two flags are 1, 0 for Home, 1, 1 for Quick Home and 0, 0 for Check Home. The 1 returned
    // below says that the sequence was called, not how it ended.
    ctl_reference_point(ctx, choice != CDlgRefPt::CHECK_HOME ? 1 : 0, choice == CDlgRefPt::QUICK_HOME ? 1 : 0);
    return 1;
}

int home_command(QWidget* parent, ControlContext* ctx, HomingFacts& facts) {
    if (ctx == nullptr) return 0;
    CDlgRefPt dialog(facts, parent, ctx);
    if (dialog.exec() != QDialog::Accepted) return 0;
    return home_with_choice(ctx, dialog.choice, facts);
}
