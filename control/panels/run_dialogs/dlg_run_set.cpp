/*
 * Lays out one check box per row of kBoxes and carries the run flags into the box states and back.
 * run_set_from_flags fills `checked` before the dialog runs, DoDataExchange moves those values
 * between the array and the controls, and run_set_apply turns them into flags after OK. All three
 * share the row index of kBoxes, while kApplyOrder sets the order of writing separately.
 */
#include "control/panels/run_dialogs/dlg_run_set.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "control/kernel/machine/ctl_functions.h"
#include "control/panels/dialogs/data_exchange.h"
#include "control/panels/dialogs/dialog_core.h"
#include "ui/controls/control_id.h"

namespace {

// Row i belongs to checked[i], so a new row also needs a larger kBoxCount and its flag in
// kApplyOrder.
constexpr std::array<RunSetBox, CDlgRunSet::kBoxCount> kBoxes = {{
    {1008, "&Single Step", RUN_SINGLE_STEP, false},
    {1010, "Optional S&kip", RUN_OPTIONAL_SKIP, false},
    {1011, "Optional S&top", RUN_OPTIONAL_STOP, false},
    {1009, "&Enable Subprograms", RUN_SUBPROGRAMS, false},
    {1142, "&Arc Centers Incremental", RUN_ARC_CENTERS_ABSOLUTE, true},
    {1143, "Treat &Warnings as Errors", RUN_WARNINGS_AS_ERRORS, false},
    {1144, "Restore &Unit Mode When Done", RUN_RESTORE_UNITS, false},
    {1015, "&Verify While Running", RUN_VERIFY_WHILE_RUNNING, false},
}};

// The order in which OK writes the flags back.
constexpr std::array<uint32_t, CDlgRunSet::kBoxCount> kApplyOrder = {
    RUN_SUBPROGRAMS,          RUN_SINGLE_STEP,          RUN_OPTIONAL_SKIP,      RUN_OPTIONAL_STOP,
    RUN_VERIFY_WHILE_RUNNING, RUN_ARC_CENTERS_ABSOLUTE, RUN_WARNINGS_AS_ERRORS, RUN_RESTORE_UNITS,
};

QPushButton* add_button(QWidget* dialog, QHBoxLayout* row, const char* text, int id) {
    auto* button = new QPushButton(QString::fromUtf8(text), dialog);
    ui::set_control_id(button, id);
    // An auto-default button takes over Enter when it gets the focus; with this off, Enter stays
    // with OK.
    button->setAutoDefault(false);
    row->addWidget(button);
    return button;
}

}  // namespace

const std::array<RunSetBox, CDlgRunSet::kBoxCount>& CDlgRunSet::Boxes() { return kBoxes; }

CDlgRunSet::CDlgRunSet(QWidget* parent, ControlContext* context) : CDlgBase(kTemplateId, parent, context) {
    setWindowTitle("Run Settings");
    SetHelpTopic(kHelpIndex);

    auto* group = new QGroupBox("Options:", this);
    ui::set_control_id(group, kOptionsGroupId);
    auto* boxes = new QVBoxLayout(group);
    for (const RunSetBox& box : kBoxes) {
        auto* check = new QCheckBox(QString::fromUtf8(box.caption), group);
        ui::set_control_id(check, box.controlId);
        boxes->addWidget(check);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    add_button(this, buttons, "OK", IDOK_CONTROL)->setDefault(true);
    add_button(this, buttons, "Cancel", IDCANCEL_CONTROL);
    add_button(this, buttons, "&Help", IDHELP_CONTROL);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
}

void CDlgRunSet::DoDataExchange(DataExchange& dx) {
    for (size_t i = 0; i < kBoxes.size(); ++i) DDX_Check(dx, kBoxes[i].controlId, checked[i]);
}

std::vector<int> CDlgRunSet::TranslatedControls() const {
    std::vector<int> ids{kOptionsGroupId};
    for (const RunSetBox& box : kBoxes) ids.push_back(box.controlId);
    ids.push_back(IDOK_CONTROL);
    ids.push_back(IDCANCEL_CONTROL);
    return ids;
}

void run_set_from_flags(CDlgRunSet& dialog, uint32_t flags) {
    for (size_t i = 0; i < kBoxes.size(); ++i) {
        const bool set = (flags & kBoxes[i].flag) != 0;
        // Inequality flips the state for an inverted row. With the absolute flag set, the
        // arc-centre box gets true != true, which is 0; with it clear, false != true gives 1.
        dialog.checked[i] = set != kBoxes[i].inverted ? 1 : 0;
    }
}

void run_set_apply(const CDlgRunSet& dialog, ControlContext* ctx) {
    // The outer loop fixes the order and the inner one finds the row for the flag. A flag missing
    // from kApplyOrder would be shown but never written.
    for (uint32_t flag : kApplyOrder) {
        for (size_t i = 0; i < kBoxes.size(); ++i) {
            if (kBoxes[i].flag != flag) continue;
            const bool ticked = dialog.checked[i] != 0;
            // The same inequality undoes the inversion: a ticked arc-centre box gives true !=
            // true, so its flag is written as 0.
            ctl_set_run_flags(ctx, flag, ticked != kBoxes[i].inverted ? 1 : 0);
        }
    }
}
