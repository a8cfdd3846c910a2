/*
 * Shows the machine's options as a wizard page backed by an InstalledOptions model, with a second
 * dialog for choosing options to install again. The page reloads the list on each activation and
 * asks the model's Next() before the wizard moves on. CDlgReinstall lists the records it is given,
 * and ChooseInDialog hands the ticked ones back.
 */
#include "Kitwright/wizard/options_page.h"

#include "Kitwright/option/reinstall_list.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/text/qt_strings.h"
#include <QWizard>

#include "Kitwright/wizard/kitwright_dlg.h"

namespace kitwright {
CPropOptions::CPropOptions(CKitwrightApp& app)
    : CKitPage(app, kOptionsPage, "Select Machine Type", 268),
      OptionListPage(this, {.hint = "Check items to enable.\nOptions with '...' have more settings.",
                            .hint_wraps = false,
                            .area_height = 160}) {}

void CPropOptions::OnSetActive() {
    // This override replaces the base version, so it must record the index itself. Doing it before
    // the load keeps the direction of travel right for the next page even when the load fails.
    RecordIndex();
    try {
        // Made on the first activation and kept for later visits. If construction throws, model_
        // stays null and the next activation tries again.
        if (!model_) {
            // The plug-in windows go where the placeholder lies, in page coordinates.
            model_ = std::make_unique<InstalledOptions>(app_, this, Placement());
        }
        model_->LoadOptionList(HiddenOptionsAsked());
        model_->Activate();
    } catch (const std::exception& error) {
        ReportFailure(error);
    }
    Show();
}

bool CPropOptions::ChooseInDialog(const std::vector<OptionListItem*>& offered, std::vector<OptionListItem*>& chosen) {
    CDlgReinstall dialog(offered, this);
    // On Cancel `chosen` is left untouched.
    if (dialog.exec() != QDialog::Accepted) return false;
    chosen = dialog.Chosen();
    return true;
}

bool CPropOptions::validatePage() {
    // No model means that loading never got that far; there is nothing to check, so the page lets
    // the wizard go on.
    if (!model_) return true;
    try {
        return model_->Next();
    } catch (const std::exception& error) {
        ReportFailure(error);
        // False keeps the wizard on this page after a failure.
        return false;
    }
}

CDlgReinstall::CDlgReinstall(const std::vector<OptionListItem*>& removed, QWidget* parent)
    : QDialog(parent), removed_(removed) {
    setWindowTitle("Install Options");
    setObjectName("Dialog137");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Check the options to install and press 'Reinstall' to install them", this));
    auto* group = new QGroupBox("Available &Options", this);
    auto* inner = new QVBoxLayout(group);
    list_ = new QListWidget(group);
    kitoption::fill_reinstall_list(list_, removed_, friendly_name);
    if (list_->count() > 0) list_->setCurrentRow(0);
    inner->addWidget(list_);
    layout->addWidget(group);
    auto* warning = new QLabel(
        "Warning: Installing options that are not installed on your machine may cause the "
        "software to behave in an unpredictable manner.  For that reason, you should only "
        "reinstall options that are actually present.",
        this);
    warning->setWordWrap(true);
    layout->addWidget(warning);
    auto* buttons = new QDialogButtonBox(this);
    reinstall_ = buttons->addButton("Re&install", QDialogButtonBox::AcceptRole);
    reinstall_->setDefault(true);
    reinstall_->setEnabled(false);
    buttons->addButton("&Cancel", QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    // Connected after the list is filled and reinstall_ exists, so filling doesn't run it.
    // Unticking the last option disables the button again.
    connect(list_, &QListWidget::itemChanged, this, [this] { reinstall_->setEnabled(!Chosen().empty()); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The ticks are read against the same records that filled the list.
std::vector<OptionListItem*> CDlgReinstall::Chosen() const { return kitoption::ticked_records(list_, removed_); }

}  // namespace kitwright
