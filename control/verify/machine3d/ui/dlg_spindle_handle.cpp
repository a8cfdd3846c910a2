/*
 * Builds the dialog's widgets in code and binds the knob, the edit field and the two step buttons
 * to one dial object. Control ids are the link between them, so each widget gets its id before the
 * dial is attached. The handle position enters the dial when the dialog initialises and is written
 * back only on accept, so cancelling leaves it as it was.
 */
#include "control/verify/machine3d/ui/dlg_spindle_handle.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "control/panels/knobs/rotary_knob.h"
#include "control/panels/setup_dialogs/setup_widgets.h"
#include "ui/controls/control_id.h"

namespace machine3d {

namespace {

// The Orvalo and the second VDR build have no dial of their own: they
// take those of the Pellion and the VDR.
int dial_model(int modelIndex) {
    if (modelIndex == 8) return 5;
    if (modelIndex == 9) return 0;
    return modelIndex;
}

}  // namespace

// An index without a case is not refused: 3, for example, gets 397, the picture 5 and 8 share.
int spindle_knob_bitmap(int modelIndex) {
    switch (dial_model(modelIndex)) {
    case 0: return 398;
    case 1: return 399;
    default: return 397;
    }
}

CSpindleDial::CSpindleDial(int modelIndex, QObject* parent) : CRotaryWnd(0, 100, parent), modelIndex_(modelIndex) {}

// The base class attaches first; the look is then set on the knob it knows, and skipped when
// Knob() gives none.
void CSpindleDial::Attach(int editId, int firstButtonId, int secondButtonId, int bitmapId) {
    CRotaryWnd::Attach(editId, firstButtonId, secondButtonId, bitmapId);
    if (RotaryKnob* knob = Knob()) {
        knob->SetRadius(28);
        knob->SetDotSize(3);
        knob->SetSweep(dial_model(modelIndex_) == 1 ? 45 : 15);
    }
    OnSetValue(Value());
}

CDlgSpindleHandle::CDlgSpindleHandle(int modelIndex, QWidget* parent)
    : CDlgBase(kTemplateId, parent), modelIndex_(modelIndex), dial_(modelIndex, this) {
    setWindowTitle(QStringLiteral("Spindle Speed"));
    knob_ = new RotaryKnob(this);
    ui::set_control_id(knob_, kKnob);
    knob_->setMinimumSize(90, 90);
    auto* edit = new CRotaryEdit(this);
    ui::set_control_id(edit, kEdit);
    edit->setFixedWidth(48);
    auto* up = new CRotaryBtn(this);
    up->setText(QStringLiteral("5"));
    ui::set_control_id(up, kUp);
    auto* down = new CRotaryBtn(this);
    down->setText(QStringLiteral("-5"));
    ui::set_control_id(down, kDown);
    // Model 1 has MIN and MAX in the lower grid row, beside the foot of the knob, which spans both
    // rows; other models have them in the upper row.
    const bool computer = dial_model(modelIndex) == 1;
    auto* grid = new QGridLayout;
    grid->addWidget(setup_ui::label(this, "MIN", kMin), computer ? 1 : 0, 0);
    grid->addWidget(knob_, 0, 1, 2, 1);
    grid->addWidget(setup_ui::label(this, "MAX", kMax), computer ? 1 : 0, 2);
    auto* caption = setup_ui::label(this, computer ? "Computer" : "Spindle Speed", kCaption);
    auto* steps = new QHBoxLayout;
    steps->addWidget(down);
    steps->addWidget(edit);
    steps->addWidget(up);
    auto* done = setup_ui::button(this, "&Done", IDOK_CONTROL);
    done->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addLayout(grid);
    layout->addLayout(steps);
    layout->addWidget(done);
    // The knob is handed over before Attach, whose override shapes whatever Knob() returns.
    dial_.Subclass(knob_);
    dial_.Attach(kEdit, kUp, kDown, spindle_knob_bitmap(modelIndex));
}

void CDlgSpindleHandle::OnInitDialog() {
    CDlgBase::OnInitDialog();
    // The caller sets handlePosition after construction, so the constructor would be too early to
    // read it.
    dial_.SetValue(handlePosition);
}

void CDlgSpindleHandle::accept() {
    handlePosition = static_cast<short>(dial_.Value());
    QDialog::accept();
}

}  // namespace machine3d
