/*
 * Edits a table of numbers through one value field beside a list of rows. The field belongs to the
 * row current_: moving to another row first stores the field into edits_ and then loads the new
 * row, so changes stay in memory until accept() writes the edited rows to the control. value_ and
 * edits_ hold stored units, and the unit switch acts only where a number is shown or read back.
 * After OK, RunModal raises the state flag if accept() found at least one edit.
 */
#include "control/panels/setup_dialogs/dlg_offsets.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "control/kernel/machine/control_status.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/core/geometry.h"
#include "control/panels/dialogs/atc_confirm.h"
#include "control/panels/dialogs/data_exchange.h"
#include "control/panels/dialogs/dialog_core.h"
#include "control/panels/setup_dialogs/setup_rules.h"
#include "control/panels/setup_dialogs/setup_widgets.h"
#include "ui/controls/control_id.h"
#include "ui/messages/message_ids.h"

namespace {

constexpr int kOffsetsListLabel = 1744, kNoteGroup = 1745, kValueLabel = 1764, kNote1 = 1750, kNote2 = 1762,
              kUnitsLabel = 1763;
constexpr int kTextLeft = 5, kTabStop = 40;

// Rows as "<number><tab><value>": the number 5 pixels in, the value at a tab
// stop 40 pixels from there.
class OffsetRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        plain.text.clear();
        // The style draws the background and the selection alone: the
        // delegate's own paint would fill the text in again and show each
        // value twice.
        const QWidget* view = option.widget;
        (view ? view->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &plain, painter, view);
        const QStringList parts = index.data().toString().split('\t');
        const QRect r = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        // value(0) and value(1) give an empty string for a missing part, so a row without a tab
        // draws its left text alone.
        painter->drawText(r.adjusted(kTextLeft, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, parts.value(0));
        painter->drawText(r.adjusted(kTextLeft + kTabStop, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, parts.value(1));
    }
};

}  // namespace

// A function-local static handed out by reference: SwitchUnit assigns through it, and the next
// dialog opens in the unit last chosen.
bool& CDlgOffsets::MmSelected() {
    static bool mm = false;
    return mm;
}

CDlgOffsets::CDlgOffsets(QWidget* parent, ControlContext* context) : CDlgBase(kTemplateId, parent, context) {
    setWindowTitle("Setup Offsets");
    SetHelpTopic(kHelpIndex);
    list_ = new QListWidget(this);
    ui::set_control_id(list_, kList);
    // The view does not take ownership of its delegate; the list as parent is what deletes it.
    list_->setItemDelegate(new OffsetRowDelegate(list_));
    // setCurrentRow(0) in OnInitDialog emits this signal while current_ is already 0, and the
    // comparison keeps that from storing and reloading the field. A row of -1 means that nothing
    // is current.
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row != current_) SelectRow(row);
    });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { FocusValue(); });

    auto* left = new QVBoxLayout;
    left->addWidget(setup_ui::label(this, "Off&set and Value:", kOffsetsListLabel));
    left->addWidget(list_, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(setup_ui::label(this, "&Value:", kValueLabel));
    right->addWidget(setup_ui::edit(this, kValueField));
    right->addWidget(setup_ui::button(this, "Current &Z", kCurrentZ));
    right->addWidget(setup_ui::label(this, "Units:", kUnitsLabel));
    right->addWidget(setup_ui::radio(this, "&INCH", kInch));
    right->addWidget(setup_ui::radio(this, "&MM", kMm));
    auto* note = new QGroupBox("Note:", this);
    ui::set_control_id(note, kNoteGroup);
    auto* noteLayout = new QVBoxLayout(note);
    for (auto [id, text] : {std::pair{kNote1,
                                      "These offsets are not converted from inch to metric.  Use different "
                                      "offsets for inch and metric applications.  Exception: Offsets used with "
                                      "G43/G44"},
                            std::pair{kNote2,
                                      "If entering offsets for G43/G44, select the appropriate unit "
                                      "(otherwise, select INCH)"}}) {
        auto* l = setup_ui::label(note, text, id);
        l->setWordWrap(true);
        noteLayout->addWidget(l);
    }
    right->addWidget(note);
    setup_ui::ok_cancel(this, right, true);
    right->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);
}

// A pending edit hides the table's entry. The table counts from 1, so row 0 reads offset 1 and row
// 198 reads offset 199; a row outside the list gives 0.
double CDlgOffsets::RowValue(int row) const {
    if (row < 0 || row >= kRows) return 0;
    if (edits_[row]) return *edits_[row];
    return ctl_tool_offset(Context(), static_cast<size_t>(row) + 1);
}

// The tab is what the delegate splits at. %g keeps six significant digits, so 1.2345678 is listed
// as 1.23457; the text is for display and no value is read back from it.
QString CDlgOffsets::RowText(int row) const {
    return QString::asprintf("%d\t%g", row + 1, offset_shown(RowValue(row), MmSelected()));
}

void CDlgOffsets::OnInitDialog() {
    AddField(kValueField, SF_EXPRESSION, 0);
    radio_ = MmSelected() ? 1 : 0;
    for (int row = 0; row < kRows; ++row) list_->addItem(RowText(row));
    current_ = 0;
    value_ = RowValue(0);
    CDlgBase::OnInitDialog();
    list_->setCurrentRow(0);
    list_->setFocus();
}

void CDlgOffsets::DoDataExchange(DataExchange& dx) {
    double shown = offset_shown(value_, MmSelected());
    DDX_Field(dx, kValueField, shown);
    value_ = offset_stored(shown, MmSelected());
    if (auto* inch = ui::find_control_as<QRadioButton>(this, kInch)) {
        auto* mm = ui::find_control_as<QRadioButton>(this, kMm);
        if (dx.saving)
            radio_ = mm && mm->isChecked() ? 1 : 0;
        else {
            inch->setChecked(radio_ == 0);
            if (mm) mm->setChecked(radio_ == 1);
        }
    }
}

// Files the field under current_, as an edit only if it differs from the table. With 1.0 in the
// table and a pending edit of 1.5, typing 1.0 removes the edit instead of recording a second one.
void CDlgOffsets::StoreCurrentRow() {
    const double before = RowValue(current_);
    UpdateData(true);
    edits_[current_].reset();  // RowValue is now the table's entry
    if (offset_edited(value_, RowValue(current_), geo_tolerance())) {
        modified = 1;
        edits_[current_] = value_;
    }
    // Compared with what the row held on entry, not with the table, so that a value typed back to
    // the table's own also refreshes the list text.
    if (offset_edited(value_, before, geo_tolerance())) list_->item(current_)->setText(RowText(current_));
}

// The store must come first: it uses current_ to decide which row the field belongs to, and a
// changed current_ would put the old value in the new row.
void CDlgOffsets::SelectRow(int row) {
    StoreCurrentRow();
    current_ = row;
    value_ = RowValue(row);
    UpdateData(false);
}

// The field is read while the old unit still holds, then the unit flips and everything is written
// again. With 25.4 typed under MM, value_ becomes 1, and after the switch to INCH the field shows
// 1. Reading after the flip would take the 25.4 as inches. A click on the unit already chosen does
// nothing.
void CDlgOffsets::SwitchUnit(bool mm) {
    if (mm == MmSelected()) return;
    UpdateData(true);
    MmSelected() = mm;
    radio_ = mm ? 1 : 0;
    for (int row = 0; row < kRows; ++row) list_->item(row)->setText(RowText(row));
    UpdateData(false);
}

void CDlgOffsets::FocusValue() {
    if (auto* edit = ui::find_control_as<QLineEdit>(this, kValueField)) {
        edit->setFocus();
        edit->selectAll();
    }
}

namespace {

// The axis named Z: the third on a mill, the first on a lathe (Z and X);
// -1 when the machine has none.
int z_axis_of(const ControlContext* ctx) {
    // At most the first four axes are examined.
    const int count = std::min<int>(ctl_live_status(ctx).axisCount, 4);
    for (int i = 0; i < count; ++i) {
        // The live status names the axis; where its letter is zero, the letter in the other status
        // record is used.
        const char letter =
            ctl_live_status(ctx).axisLetters[i] ? ctl_live_status(ctx).axisLetters[i] : ctl_status(ctx).axes[i].letter;
        if (letter == 'Z' || letter == 'z') return i;
    }
    // Without an axis lettered Z, a machine of three or more axes still yields index 2.
    return count >= 3 ? 2 : -1;
}

}  // namespace

// Puts the present Z into the field only. The row takes it like a typed value, when another row is
// selected or OK is pressed. The positions are refreshed before they are read, and a declined
// confirmation or a failed refresh leaves the field as it was.
void CDlgOffsets::TakeCurrentZ() {
    ControlContext* ctx = Context();
    if (!ctx || !confirm_atc_unconfigured(ctx) || !ctl_update_positions(ctx)) return;
    const int z = z_axis_of(ctx);
    if (z < 0) return;
    value_ = offset_from_current_z(ctl_status(ctx).axes[z].position, ctl_status(ctx).positionShift[z],
                                   ctl_live_status(ctx).metric != 0, MmSelected());
    UpdateData(false);
    FocusValue();
}

bool CDlgOffsets::OnControlCommand(int id, unsigned notification) {
    if (notification == ui::BN_CLICKED) {
        switch (id) {
        case kCurrentZ: TakeCurrentZ(); return true;
        case kInch: SwitchUnit(false); return true;
        case kMm: SwitchUnit(true); return true;
        default: break;
        }
    }
    return CDlgBase::OnControlCommand(id, notification);
}

// The last field typed has seen no change of row, so it is stored here before the edits are
// written.
void CDlgOffsets::accept() {
    StoreCurrentRow();
    ControlContext* ctx = Context();
    bool any = false;
    for (int row = 0; row < kRows; ++row) {
        if (!edits_[row]) continue;
        any = true;
        const size_t index = static_cast<size_t>(row) + 1;
        if (ctx) ctl_set_tool_offset(ctx, index, *edits_[row]);
    }
    // Recomputed from the edits that remain: StoreCurrentRow sets modified for a change that may
    // since have been typed back, and such a change must not raise the flag in RunModal.
    modified = any ? 1 : 0;
    QDialog::accept();
}

std::vector<int> CDlgOffsets::TranslatedControls() const {
    return {kOffsetsListLabel, kNoteGroup, kValueLabel, kCurrentZ,    kNote1,          kNote2,
            kUnitsLabel,       kInch,      kMm,         IDOK_CONTROL, IDCANCEL_CONTROL};
}

int CDlgOffsets::RunModal(ControlContext* ctx) {
    if (exec() != QDialog::Accepted) return 0;
    // By now accept() has written the offsets, so whoever sees the flag finds the new values in
    // the table.
    if (modified) ctl_set_state_flags(ctx, STATE_OFFSETS_CHANGED, 1);
    return 1;
}

int offsets_command(QWidget* parent, ControlContext* ctx) {
    if (ctx == nullptr) return 0;
    CDlgOffsets dialog(parent, ctx);
    return dialog.RunModal(ctx);
}
