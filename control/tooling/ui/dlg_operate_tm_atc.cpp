/*
 * Lets the operator open and close a tool cover through one output and shows its state with two
 * radio buttons. The first state comes from the input when the dialog opens; after each click the
 * output is set, read back and shown. ShowCover is the one place that changes the radios in code,
 * so both paths end there.
 */
#include "control/tooling/ui/dlg_operate_tm_atc.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "control/kernel/machine/ctl_functions.h"
#include "ui/controls/control_id.h"
#include "ui/controls/make_control.h"

namespace {

constexpr int kOpen = 1367, kClose = 1368;

}  // namespace

CDlgOperateTMATC::CDlgOperateTMATC(ControlContext* ctx, QWidget* parent)
    : CDlgBase(kTemplateId, parent, ctx), ctx_(ctx) {
    setWindowTitle("Operate ATC");
    auto* layout = new QVBoxLayout(this);
    auto* cover = new QGroupBox("Tool Cover", this);
    ui::set_control_id(cover, 1726);
    auto* radios = new QHBoxLayout(cover);
    radios->addWidget(ui::make_control<QRadioButton>(cover, "&Open", kOpen));
    radios->addWidget(ui::make_control<QRadioButton>(cover, "&Close", kClose));
    layout->addWidget(cover);
    auto* hint = new QLabel("The cover must be closed before a program runs.", this);
    ui::set_control_id(hint, 1724);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* done = new QPushButton("Done", this);
    ui::set_control_id(done, 1);
    done->setDefault(true);
    row->addWidget(done);
    layout->addLayout(row);
}

QRadioButton* CDlgOperateTMATC::Radio(int id) const { return ui::find_control_as<QRadioButton>(this, id); }

void CDlgOperateTMATC::OnInitDialog() {
    CDlgBase::OnInitDialog();
    // At opening the cover's own sensor says where it stands.
    ShowCover(ctx_ && ctl_input_on(ctx_, kCoverOutput));
}

// Checking one radio clears the other, because both sit in the same group box and radio buttons
// exclude their siblings.
void CDlgOperateTMATC::ShowCover(bool open) { Radio(open ? kOpen : kClose)->setChecked(true); }

bool CDlgOperateTMATC::OnControlCommand(int id, unsigned notification) {
    if (id != kOpen && id != kClose) return CDlgBase::OnControlCommand(id, notification);
    if (ctx_) ctl_set_output(ctx_, kCoverOutput, id == kOpen ? 1 : 0);
    // The radio follows the output that was read back and not the button clicked. Without a
    // context nothing is switched and the display goes to Close, even after a click on Open.
    ShowCover(ctx_ && ctl_output_is_on(ctx_, kCoverOutput));
    return true;
}
