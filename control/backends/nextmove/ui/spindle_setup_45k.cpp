/*
 * Adds a warm-up row to the standard spindle window and keeps it in step with the device. The
 * launcher at the end binds the link's callbacks to the current spindle, its owner and the
 * context, and the row reaches the device only through them. Opening the window splits the shared
 * state text and starts a timer that keeps re-reading the warm state, while button clicks arrive
 * through the command handler. Without a context, a spindle or an owner, the plain spindle window
 * runs instead.
 */
#include "control/backends/nextmove/ui/spindle_setup_45k.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "control/backends/nextmove/device/nm_spindle_xt.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/panels/setup_dialogs/setup_widgets.h"
#include "control/services/language/translate.h"
#include "ui/controls/control_id.h"
#include "ui/messages/message_ids.h"

CDlg45KSpindleSetup::CDlg45KSpindleSetup(SpindleSetupLink link, QWidget* parent, ControlContext* context)
    : CDlgSpindle(kTemplateId, parent, context), link_(std::move(link)) {
    // Both state texts live in one control so that the language file
    // translates them together.
    state_ = setup_ui::label(this, "Spindle is warmed,Spindle is not warmed", kStateText);
    auto* row = new QHBoxLayout;
    row->addWidget(state_, 1);
    row->addWidget(setup_ui::button(this, "&Warmup Now...", kWarmupNow));
    row->addWidget(setup_ui::button(this, "Warmup O&ptions...", kOptions));
    // Index count() - 1 places the row just above the layout's last item: with five items it
    // becomes index 4 and the former last one moves to 5.
    if (auto* box = qobject_cast<QVBoxLayout*>(layout())) box->insertLayout(box->count() - 1, row);
}

void CDlg45KSpindleSetup::OnInitDialog() {
    CDlgSpindle::OnInitDialog();
    // The label still holds both texts here, so they are cut at the first comma into warm and
    // cold. A translation without a comma shows its whole text in either state.
    const QString both = state_->text();
    const qsizetype comma = both.indexOf(',');
    warmText_ = comma < 0 ? both : both.left(comma);
    coldText_ = comma < 0 ? both : both.mid(comma + 1);
    state_->setText(coldText_);
    RefreshWarmState();
    auto* timer = new QTimer(this);
    // Polled because the device can turn warm or cold without a click in this window.
    connect(timer, &QTimer::timeout, this, [this] { RefreshWarmState(); });
    timer->start(kStateMs);
}

void CDlg45KSpindleSetup::RefreshWarmState() {
    // A link without this callback counts as cold.
    const bool warm = link_.warmed && link_.warmed();
    state_->setText(warm ? warmText_ : coldText_);
    const auto* disable = ui::find_control_as<QCheckBox>(this, kDisable);
    setup_ui::enable_control(this, kWarmupNow, !warm && !(disable && disable->isChecked()));
}

QString CDlg45KSpindleSetup::StateText() const { return state_->text(); }

void CDlg45KSpindleSetup::WarmUpNow() {
    const auto* disable = ui::find_control_as<QCheckBox>(this, kDisable);
    // Checked again here because the button follows the box only at the next refresh, up to 250 ms
    // later.
    if (disable && disable->isChecked()) return;
    if (link_.spindleAllowed && link_.spindleAllowed()) {
        if (link_.warmUp) link_.warmUp();
        // Shows the result at once instead of at the next timer tick.
        RefreshWarmState();
        return;
    }
    shell::message_box_tr(
        "The spindle cannot be turned on right now. Make sure the door is closed and there is a tool in the spindle.",
        shell::MB_OK);
}

bool CDlg45KSpindleSetup::OnControlCommand(int id, unsigned notification) {
    if (notification == ui::BN_CLICKED && id == kWarmupNow) {
        WarmUpNow();
        return true;
    }
    if (notification == ui::BN_CLICKED && id == kOptions) {
        if (link_.editOptions) link_.editOptions();
        return true;
    }
    return CDlgSpindle::OnControlCommand(id, notification);
}

std::vector<int> CDlg45KSpindleSetup::TranslatedControls() const {
    std::vector<int> ids = CDlgSpindle::TranslatedControls();
    ids.insert(ids.end(), {kStateText, kWarmupNow, kOptions});
    return ids;
}

int run_45k_spindle_setup(ControlContext* ctx) {
    nextmove::CXT45KSpindle* spindle = nextmove::CXT45KSpindle::Current();
    if (!ctx || !spindle || !spindle->owner) return spindle_dialog(ctx);
    nextmove::CNM* device = spindle->owner;
    SpindleSetupLink link;
    // The callbacks hold plain pointers, so spindle, device and context must outlive the modal run
    // below.
    link.warmed = [device] { return device->IsStatusBitSet(nextmove::CXT45KSpindle::BIT_WARMED); };
    link.spindleAllowed = [ctx] { return ctl_function_allowed(ctx, 0) != 0; };
    link.warmUp = [spindle] { return spindle->WarmUp(); };
    link.editOptions = [spindle] { return spindle->EditWarmupOptions(); };
    CDlg45KSpindleSetup dialog(link, QApplication::activeWindow(), ctx);
    return dialog.RunModal(ctx);
}
