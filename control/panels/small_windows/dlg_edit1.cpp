/*
 * Builds a text prompt whose strings are public members: the caller fills them after construction,
 * showing the dialog copies them into the widgets, and OK brings the edited text back into value.
 */
#include "control/panels/small_windows/dlg_edit1.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "control/panels/dialogs/data_exchange.h"
#include "control/panels/small_windows/ok_cancel_row.h"
#include "ui/controls/control_id.h"
#include "ui/text/qt_strings.h"

CDlgEdit1::CDlgEdit1(QWidget* parent) : CDlgBase(kTemplateId, parent) {
    setWindowTitle("Dialog");
    auto* layout = new QVBoxLayout(this);
    auto* aboveLabel = new QLabel(this);
    ui::set_control_id(aboveLabel, IDC_ABOVE);
    auto* field = new QLineEdit(this);
    ui::set_control_id(field, IDC_VALUE);
    auto* belowLabel = new QLabel(this);
    ui::set_control_id(belowLabel, IDC_BELOW);
    layout->addWidget(aboveLabel);
    layout->addWidget(field);
    layout->addWidget(belowLabel);
    layout->addLayout(ok_cancel_row(this));
}

// The caller sets the caption after construction, so the constructor's title is only a placeholder
// until this runs.
void CDlgEdit1::OnInitDialog() {
    setWindowTitle(ui::qt_text(caption));
    CDlgBase::OnInitDialog();
}

void CDlgEdit1::DoDataExchange(DataExchange& dx) {
    DDX_Text(dx, IDC_VALUE, value);
    DDX_Text(dx, IDC_ABOVE, above);
    DDX_Text(dx, IDC_BELOW, below);
}

std::vector<int> CDlgEdit1::TranslatedControls() const {
    // An empty text stays empty: there is nothing to translate.
    std::vector<int> ids;
    // With above set, below empty and value "Untitled" the result is 1601, 1600, 1, 2; the last
    // two are the ids ok_cancel_row gives its buttons.
    if (!above.empty()) ids.push_back(IDC_ABOVE);
    if (!below.empty()) ids.push_back(IDC_BELOW);
    if (!value.empty()) ids.push_back(IDC_VALUE);
    ids.push_back(1);
    ids.push_back(2);
    return ids;
}
