/*
 * Lists the installed configurations in a modal dialog and returns the index of the row the
 * operator takes, or nothing after a cancel. Rows are added in the order of the vector passed in,
 * so a row number is also an index into that vector. Double-click and the Select button both end
 * in accept(), which records the row before the dialog closes. choose() reads that row only after
 * exec() has reported acceptance.
 */
#include "control/frame/machine_chooser_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

#include "control/panels/dialogs/dialog_translation.h"
#include "ui/controls/control_id.h"
#include "ui/text/qt_strings.h"

CDlgSelectMachineCfg::CDlgSelectMachineCfg(const std::vector<shell::MachineIdent>& list, size_t selected,
                                           const std::string& currentName, QWidget* parent)
    : QDialog(parent), list_(new QListWidget(this)) {
    setWindowTitle("Select Machine Configuration");
    auto* caption = new QLabel("Installed machine configurations:", this);
    ui::set_control_id(caption, kCaptionControlId);
    ui::set_control_id(list_, kListControlId);
    for (const shell::MachineIdent& ident : list) list_->addItem(ui::qt_text(ident.list_text));
    // An index past the end falls back to row 0: with three entries, 2 selects the last row and 3
    // the first. An empty list gets no current row, so accept() leaves the dialog open.
    if (!list.empty()) list_->setCurrentRow(static_cast<int>(selected < list.size() ? selected : 0));
    // QDialog::accept is virtual, so this connection reaches the override below and its row check.
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

    auto* current = new QLabel(ui::qt_text(currentName), this);
    ui::set_control_id(current, kCurrentControlId);

    auto* select = new QPushButton("&Select", this);
    ui::set_control_id(select, 1);
    select->setDefault(true);
    connect(select, &QPushButton::clicked, this, &QDialog::accept);
    auto* cancel = new QPushButton("Cancel", this);
    ui::set_control_id(cancel, 2);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(select);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(list_, 1);
    layout->addWidget(current);
    layout->addLayout(buttons);
}

void CDlgSelectMachineCfg::accept() {
    if (list_->currentRow() < 0) return;  // nothing to take
    chosen_ = static_cast<size_t>(list_->currentRow());
    QDialog::accept();
}

void CDlgSelectMachineCfg::showEvent(QShowEvent* event) {
    // Only the first show translates; the flag keeps a later show from translating text that is
    // already translated.
    if (!translated_) {
        translated_ = true;
        static constexpr std::array<int, 3> kTranslated = {kCaptionControlId, 1, 2};
        translate_dialog(this, "DlgSelectMachineCfg", kTranslated);
    }
    QDialog::showEvent(event);
}

std::optional<size_t> QtMachineChooser::choose(const std::vector<shell::MachineIdent>& list, size_t selected,
                                               const std::string& currentName) {
    CDlgSelectMachineCfg dialog(list, selected, currentName);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Chosen();
}
