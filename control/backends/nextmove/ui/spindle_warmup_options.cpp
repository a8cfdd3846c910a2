/*
 * Lets the operator choose how a cold spindle is handled, once as a stored setting and once as an
 * immediate answer. The options dialog loads its controls from the caller's model and writes them
 * back only when accepted. The prompt stores nothing: its exec() result is the answer itself, and
 * its options button opens the settings through a callback while the question stays open. The two
 * run functions create these dialogs over the active window.
 */
#include "control/backends/nextmove/ui/spindle_warmup_options.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "control/kernel/machine/control_status.h"
#include "control/panels/setup_dialogs/setup_widgets.h"
#include "ui/controls/control_id.h"

using nextmove::CXT45KSpindle;

CDlg45KWarmupOptions::CDlg45KWarmupOptions(nextmove::WarmupOptionsModel& model, QWidget* parent)
    : CDlgBase(kTemplateId, parent), model_(model) {
    setWindowTitle("Spindle Warmup Options");
    auto* layout = new QVBoxLayout(this);
    modes_[0] = setup_ui::radio(this, "Always &Prompt", kPrompt);
    modes_[1] = setup_ui::radio(this, "Always Run &Speed-Limited", kSpeedLimited);
    modes_[2] = setup_ui::radio(this, "Always &Warmup Spindle", kWarmup);
    for (QRadioButton* mode : modes_) layout->addWidget(mode);
    // Hidden but still checkable: a stored mode 1 stays selected and is written back on OK unless
    // another mode is picked.
    modes_[1]->hide();
    // A stored value outside 0 to 2, such as 5, falls back to 0, the prompt.
    const int mode = model.promptMode >= 0 && model.promptMode <= 2 ? model.promptMode : 0;
    modes_[mode]->setChecked(true);
    continue_ = setup_ui::check(this, "&Continue Running after Warmup", kContinue);
    continue_->setChecked((model.options & CXT45KSpindle::OPT_CONTINUE) != 0);
    layout->addWidget(continue_);
    restore_ = setup_ui::check(this, "&Restore Speed after Warmup", kRestore);
    // The bit is stored inverted: OPT_NO_RESTORE set means the box is unticked, so options of 0
    // show it ticked.
    restore_->setChecked(!(model.options & CXT45KSpindle::OPT_NO_RESTORE));
    layout->addWidget(restore_);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    setup_ui::ok_cancel(this, row, false);
    layout->addLayout(row);
}

std::vector<int> CDlg45KWarmupOptions::TranslatedControls() const {
    return {kPrompt, kSpeedLimited, kWarmup, kContinue, kRestore, 1, 2};
}

void CDlg45KWarmupOptions::done(int result) {
    if (result == QDialog::Accepted) {
        // The index in modes_ is the stored prompt mode, so the order set in the constructor must
        // not change.
        for (int mode = 0; mode < 3; ++mode)
            if (modes_[mode]->isChecked()) model_.promptMode = mode;
        // Clears just the two bits this window edits and keeps the others. With OPT_ALLOW_CLOSE
        // and OPT_NO_RESTORE stored and both boxes ticked, the result is OPT_ALLOW_CLOSE with
        // OPT_CONTINUE.
        int options = model_.options & ~(CXT45KSpindle::OPT_CONTINUE | CXT45KSpindle::OPT_NO_RESTORE);
        if (continue_->isChecked()) options |= CXT45KSpindle::OPT_CONTINUE;
        if (!restore_->isChecked()) options |= CXT45KSpindle::OPT_NO_RESTORE;
        model_.options = options;
    }
    CDlgBase::done(result);
}

CDlg45KWarmupPrompt::CDlg45KWarmupPrompt(std::function<int()> editOptions, QWidget* parent)
    : CDlgBase(kTemplateId, parent) {
    setWindowTitle("Spindle Warmup Required");
    auto* layout = new QVBoxLayout(this);
    QLabel* title = setup_ui::label(this, "The spindle must be warmed before you can use it", kTitle);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    auto* row = new QHBoxLayout;
    const std::pair<int, const char*> answers[] = {{kWarmupNow, "&Warmup Now"},
                                                   {kSpeedLimited, "Continue Speed &Limited"}};
    for (const auto& [id, text] : answers) {
        QPushButton* b = setup_ui::button(this, text, id);
        const int answer = id == kWarmupNow ? ANSWER_WARMUP : ANSWER_LIMITED;
        // Ends the dialog with the answer as its result, so exec() returns 6 or 7 rather than Qt's
        // Accepted.
        connect(b, &QPushButton::clicked, this, [this, answer] { done(answer); });
        row->addWidget(b);
    }
    // The button is still created with its answer of 7, but the operator is not shown it.
    ui::find_control(this, kSpeedLimited)->hide();
    row->addWidget(setup_ui::button(this, "&Cancel", 2));
    if (editOptions) {
        QPushButton* options = setup_ui::button(this, "&Options...", kOptions);
        // Captures a copy, because the constructor's parameter is gone by the time of a click. It
        // does not call done(), so the prompt stays open.
        connect(options, &QPushButton::clicked, this, [editOptions] { editOptions(); });
        row->addWidget(options);
    }
    layout->addLayout(row);
}

// Cancel, Escape and the window's frame all answer Cancel.
void CDlg45KWarmupPrompt::done(int result) { CDlgBase::done(result == QDialog::Rejected ? ANSWER_CANCEL : result); }

std::vector<int> CDlg45KWarmupPrompt::TranslatedControls() const {
    return {kTitle, kWarmupNow, kSpeedLimited, kOptions, 2};
}

int run_spindle_warmup_options(nextmove::WarmupOptionsModel& model) {
    CDlg45KWarmupOptions dialog(model, QApplication::activeWindow());
    // Cancel is 2 here, unlike the warm-up window, whose runner returns 0.
    return dialog.exec() == QDialog::Accepted ? 1 : 2;
}

int run_spindle_warmup_prompt() {
    CXT45KSpindle* spindle = CXT45KSpindle::Current();
    // Stays null without a spindle or an owner; the prompt then still runs, only without its
    // options button.
    const ControlContext* ctx = spindle && spindle->owner ? spindle->owner->Context() : nullptr;
    std::function<int()> editOptions;
    // Left empty for another kind of controller, which makes the constructor skip the button.
    if (ctx && ctl_live_status(ctx).kind == KIND_NEXTMOVE)
        editOptions = [spindle] { return spindle->EditWarmupOptions(); };
    CDlg45KWarmupPrompt dialog(editOptions, QApplication::activeWindow());
    return dialog.exec();
}
