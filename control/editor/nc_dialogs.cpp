/*
 * Builds two dialogs that gather values and leave the work to the caller. Each constructor creates
 * its controls, fills them from the values passed in and then hands a list of control ids to the
 * translation. The caller runs the dialog and, once it is accepted, reads the controls back as
 * plain values. Cancel needs no undo, because results leave only through those read calls.
 */
#include "control/editor/nc_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <array>

#include "control/panels/dialogs/dialog_translation.h"
#include "ui/controls/control_id.h"

namespace {

// A button's position in the array, 0 to 2, becomes its id in the group, and that id is what the
// settings store. The order of the entries therefore carries meaning; the second value of each
// pair is just the control id.
QGroupBox* radio_group(QWidget* parent, QButtonGroup* group,
                       const std::array<std::pair<const char*, int>, 3>& buttons) {
    auto* box = new QGroupBox(parent);
    auto* layout = new QVBoxLayout(box);
    for (int i = 0; i < 3; ++i) {
        auto* radio =
            ui::with_control_id(new QRadioButton(QObject::tr(buttons[static_cast<std::size_t>(i)].first), box),
                                buttons[static_cast<std::size_t>(i)].second);
        group->addButton(radio, i);
        layout->addWidget(radio);
    }
    return box;
}

}  // namespace

CDlgRenumber::CDlgRenumber(const RenumberSettings& s, QWidget* parent)
    : QDialog(parent),
      strip_(ui::with_control_id(new QCheckBox(tr("Remo&ve Comments"), this), 1142)),
      increment_(ui::with_control_id(new QSpinBox(this), 1157)),
      start_(ui::with_control_id(new QSpinBox(this), 1156)),
      blanks_(new QButtonGroup(this)),
      nWords_(new QButtonGroup(this)) {
    setWindowTitle("Renumber / Format Program");
    // At least 1, so successive numbers can't stand still; the start number may be 0.
    increment_->setRange(1, 10000);
    start_->setRange(0, 10000);
    auto* numbers = new QFormLayout;
    numbers->addRow(tr("S&tart N-Code"), start_);
    numbers->addRow(tr("&Increment"), increment_);
    auto* nBox = radio_group(this, nWords_,
                             {{{"Renumber &N-Codes", 1153}, {"&Remove N-Codes", 1154}, {"I&gnore N-Codes", 1155}}});
    auto* bBox =
        radio_group(this, blanks_, {{{"Insert &Spaces", 1158}, {"Remove S&paces", 1159}, {"Ignore Sp&aces", 1160}}});
    auto* buttons = new QDialogButtonBox(this);
    ui::with_control_id(buttons->addButton(tr("D&o It"), QDialogButtonBox::AcceptRole), 1);
    ui::with_control_id(buttons->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole), 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(nBox);
    left->addLayout(numbers);
    columns->addLayout(left);
    auto* right = new QVBoxLayout;
    right->addWidget(bBox);
    right->addWidget(strip_);
    columns->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(buttons);

    strip_->setChecked(s.stripComments != 0);
    increment_->setValue(s.increment);
    start_->setValue(s.start);
    // button() gives null for an id that was never added, so both stored choices must be 0, 1 or 2
    // when they arrive here.
    blanks_->button(s.blanks)->setChecked(true);
    nWords_->button(s.nWords)->setChecked(true);
    connect(nWords_, &QButtonGroup::idClicked, this, [this] { EnableNumbers(); });
    // idClicked answers user clicks, not setChecked(), so the number fields have to be matched to
    // the stored choice once by hand.
    EnableNumbers();
    const std::array<int, 10> ids{1142, 1153, 1154, 1155, 1158, 1159, 1160, 1, 2, 1157};
    translate_dialog(this, "DlgRenumber", ids);
}

void CDlgRenumber::EnableNumbers() {
    const bool renumber = nWords_->checkedId() == RenumberSettings::kRenumber;
    increment_->setEnabled(renumber);
    start_->setEnabled(renumber);
}

// Both button groups are exclusive and start with one button checked, so checkedId() can't return
// -1 here.
RenumberSettings CDlgRenumber::Settings() const {
    RenumberSettings s;
    s.stripComments = strip_->isChecked() ? 1 : 0;
    s.increment = increment_->value();
    s.start = start_->value();
    s.blanks = blanks_->checkedId();
    s.nWords = nWords_->checkedId();
    return s;
}

CDlgGotoLine::CDlgGotoLine(int line, int lineCount, QWidget* parent)
    : QDialog(parent), line_(ui::with_control_id(new QSpinBox(this), kLineId)) {
    setWindowTitle("Goto Line");
    line_->setRange(0, std::max(lineCount, 1));
    line_->setValue(line);
    // The prompt is what the language file translates; the field holds a
    // number, and translating that would be translating nothing.
    auto* label = ui::with_control_id(new QLabel(tr("Jump to &Line Number:"), this), kPromptId);
    // Lets the prompt's keyboard shortcut move the focus to the field.
    label->setBuddy(line_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(line_);
    layout->addWidget(buttons);
    const std::array<int, 1> ids{kPromptId};
    translate_dialog(this, "DlgGotoLine", ids);
    if (parent) move(parent->mapToGlobal(parent->rect().center()) - rect().center());
}

int CDlgGotoLine::Line() const { return line_->value(); }
