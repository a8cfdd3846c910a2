/*
 * Connects the option list to the sheet's life: the first showing creates and loads the model,
 * each later showing passes it the current unit, OK applies it, and the sheet's closing message
 * closes it. Until that first showing the model is null, and apply and closing then do nothing.
 * Exceptions from loading, applying and closing the model are turned into a message box. The
 * reinstall dialog offers the removed options and hands back the ticked ones.
 */
#include "MivoSetup/sheet/prop_options.h"

#include "Kitwright/option/reinstall_list.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

#include "MivoSetup/app/inch_units.h"
#include "MivoSetup/app/setup_app.h"
#include "MivoSetup/sheet/configure_sheet.h"
#include "control/panels/dialogs/dialog_translation.h"
#include "control/services/common/message_box.h"
#include "ui/controls/control_id.h"
#include "ui/messages/window_message.h"
#include "ui/text/qt_strings.h"

namespace setup {
namespace {

void report(const std::exception& error) {
    shell::show_message(std::string("The machine configuration objects failed:\n") + error.what(),
                        shell::MB_OK | shell::MB_ICONERROR);
}

}  // namespace

// QWidget is the first base, so it is already constructed when the list page receives this.
CPropOptions::CPropOptions(CTARKSetupApp& app, QWidget* parent)
    : QWidget(parent),
      OptionListPage(this, {.hint = "Check items to enable. Options with '...' have more settings.",
                            .hint_wraps = true,
                            .area_height = 180}),
      app_(app) {
    setObjectName("PropOptions");
}

void CPropOptions::ReportFailure(const std::exception& error) { report(error); }

// The closing steps ran on the sheet's closing message, which every sheet
// sends before its pages go.
CPropOptions::~CPropOptions() = default;

void CPropOptions::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!opened_) {
        // Set before the setup runs, because an error box in there processes events, and a further
        // show event must not build a second model.
        opened_ = true;
        OnInitDialog();
    }
    // Runs at every showing, so a unit changed on another page in the meantime is picked up.
    OnSetActive();
}

bool CPropOptions::OnInitDialog() {
    const bool showHidden = HiddenOptionsAsked();
    // The maker is handed over here, so a replacement has to be in place before the first showing.
    // The model exists even when loading fails, and the later steps then still run on it.
    model_ = std::make_unique<ConfigOptions>(makeManager);
    bool loaded = false;
    try {
        // The file name is appended directly, so the folder has to end in a separator. Without
        // machine information the path already held by the application is used.
        const std::string base =
            app_.MachineInfo() ? app_.MachineInfo()->GetConfigFolder() + "Machine.mcf" : app_.MachineMcf();
        loaded = model_->Load(app_.DataFolder(), base, showHidden, this, Placement());
        // The path is stored in the application after a successful load; a failure leaves the
        // earlier one in place.
        if (loaded) app_.SetMachineMcf(base);
    } catch (const std::exception& error) {
        report(error);
    }
    // Reached after a failed load too, so the page still gets its contents and translated
    // captions.
    Show();
    const std::array<int, 7> translated{kInstalledGroup, kSettingsGroup, kHint,    kRemove,
                                        kReinstall,      kRecalc,        kDefaults};
    translate_dialog(this, "DlgOptions", translated);
    return loaded;
}

void CPropOptions::OnSetActive() {
    if (model_) model_->SetActive(inch_units());
}

bool CPropOptions::OnApply() {
    if (!model_) return true;
    try {
        return model_->Apply();
    } catch (const std::exception& error) {
        report(error);
        // A failure is shown to the user first and then counts as a refused apply.
        return false;
    }
}

bool CPropOptions::ChooseInDialog(const std::vector<OptionListItem*>& offered, std::vector<OptionListItem*>& chosen) {
    CDlgReinstall dialog(offered, this);
    // On Cancel chosen stays untouched. The records are borrowed from the model, so the dialog
    // passes pointers along and owns none of them.
    if (dialog.exec() != QDialog::Accepted) return false;
    chosen = dialog.Chosen();
    return true;
}

bool CPropOptions::event(QEvent* event) {
    if (auto* message = ui::WindowMessage::from(event); message && message->message() == UWM_SHEET_CLOSING) {
        if (model_) {
            // The model learns how the sheet ends, true for a non-zero wParam, before it is
            // closed. A failure in Close is reported, and the message still counts as handled.
            model_->SheetClosing(message->wParam() != 0);
            try {
                model_->Close();
            } catch (const std::exception& error) {
                report(error);
            }
        }
        return true;
    }
    return QWidget::event(event);
}

CDlgReinstall::CDlgReinstall(const std::vector<OptionListItem*>& removed, QWidget* parent)
    : QDialog(parent), removed_(removed) {
    setWindowTitle("Reinstall Options");
    setObjectName("Dialog9190");
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox("Removed &Options", this);
    ui::set_control_id(group, 1356);
    auto* inner = new QVBoxLayout(group);
    list_ = new QListWidget(group);
    // Rows are sorted by the list itself, so a row number is not an index into removed_.
    list_->setSortingEnabled(true);
    kitoption::fill_reinstall_list(list_, removed_, translated_name);
    inner->addWidget(list_);
    layout->addWidget(group);
    auto* text = new QLabel("Check the options to reinstall, or press 'Cancel' leave the options removed.", this);
    ui::set_control_id(text, 1357);
    auto* warning = new QLabel(
        "Warning: Installing options that are not installed on your machine may cause the "
        "software to behave in an unpredictable manner.  For that reason, you should only "
        "reinstall options that are actually present.",
        this);
    warning->setWordWrap(true);
    ui::set_control_id(warning, 1364);
    layout->addWidget(text);
    layout->addWidget(warning);
    auto* buttons = new QDialogButtonBox(this);
    // The accept role makes this custom button end the dialog as OK would.
    reinstall_ = buttons->addButton("Re&install...", QDialogButtonBox::AcceptRole);
    ui::set_control_id(reinstall_, 1008);
    reinstall_->setDefault(true);
    reinstall_->setEnabled(false);
    auto* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    ui::set_control_id(cancel, 2);
    layout->addWidget(buttons);
    // Connected after the list is filled, so filling does not trigger it. The ticks are read again
    // at each change, so clearing the last one disables the button once more and an empty choice
    // cannot be confirmed with it.
    connect(list_, &QListWidget::itemChanged, this, [this] { reinstall_->setEnabled(!Chosen().empty()); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    const std::array<int, 5> translated{1356, 1357, 1364, 1008, 2};
    translate_dialog(this, "DlgReinstall", translated);
}

std::vector<OptionListItem*> CDlgReinstall::Chosen() const { return kitoption::ticked_records(list_, removed_); }

}  // namespace setup
