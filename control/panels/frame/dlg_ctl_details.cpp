/*
 * Shows a text in a read-only box above an OK button. The constructor builds the controls; the
 * text given to SetDetails reaches the box in the first show event, so later calls change only the
 * stored string.
 */
#include "control/panels/frame/dlg_ctl_details.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

#include "control/panels/dialogs/dialog_translation.h"
#include "ui/controls/control_id.h"
#include "ui/text/qt_strings.h"

CDlgCtlDetails::CDlgCtlDetails(QWidget* parent) : QDialog(parent), box_(new QPlainTextEdit(this)) {
    setWindowTitle("Details");
    auto* label = new QLabel("Installed Options:", this);
    ui::set_control_id(label, kLabelControlId);
    ui::set_control_id(box_, kTextControlId);
    box_->setReadOnly(true);
    box_->setMinimumSize(320, 160);

    auto* ok = new QPushButton("OK", this);
    ui::set_control_id(ok, 1);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(box_, 1);
    layout->addWidget(ok, 0, Qt::AlignRight);
}

void CDlgCtlDetails::showEvent(QShowEvent* event) {
    if (!initialised_) {
        initialised_ = true;
        // These ids were set in the constructor; 1 is the OK button.
        static constexpr std::array<int, 2> kTranslated = {kLabelControlId, 1};
        translate_dialog(this, "DlgDetails", kTranslated);
        QString text = ui::qt_text(details_);
        // The stored text keeps its original line ends; only this copy is changed.
        text.replace("\r\n", "\n");
        box_->setPlainText(text);
    }
    QDialog::showEvent(event);
}
