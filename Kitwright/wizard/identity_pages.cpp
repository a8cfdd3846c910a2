/*
 * Gathers what identifies the machine and stores it in the shared CKitwrightApp as the user moves
 * forward. The serial number comes first, then the machine type, which selects the platform and
 * tells the option manager about it. CPropRequired and CPropPage2b work on that manager, so they
 * depend on the platform being set before them. In general OnSetActive fills a page from the
 * current state, and validatePage stores the answer or returns false to keep the page open.
 */
#include "Kitwright/wizard/identity_pages.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/text/qt_strings.h"
#include <QWizard>

#include "Kitwright/core/serial_number.h"
#include "Kitwright/wizard/kit_dialogs.h"
#include "Kitwright/wizard/kitwright_dlg.h"
#include "control/services/common/message_box.h"

namespace kitwright {
CDlgPage1::CDlgPage1(CKitwrightApp& app) : CKitPage(app, kSerialPage, "Configure MCI File", 262) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("This program creates a configuration disk for an Corvane CNC Machine.", this));
    layout->addWidget(
        new QLabel("To complete a configuration disk, you must:\n  1) Provide backlash information\n  2) "
                   "Specify Machine Options\n  3) Provide LeadScrew Comp files",
                   this));
    auto* version = new QLabel("v3.1.0", this);
    version->setStyleSheet("color: rgb(0, 128, 128);");
    layout->addWidget(version);
    auto* form = new QFormLayout;
    // A serial number the app already holds is offered again; otherwise a sample shows the format.
    edit_ = new QLineEdit(ui::qt_text(app.serial_number.empty() ? "123-11AA-1234" : app.serial_number), this);
    edit_->setObjectName("Edit1018");
    form->addRow("Machine Serial #:", edit_);
    form->addRow("", new QLabel("(format: ####-####-####)", this));
    layout->addLayout(form);
    auto* regenerate = new QPushButton("&Regenerate a Previous Config Disk", this);
    regenerate->setObjectName("Button1025");
    auto* configure = new QPushButton("Configure &Options...", this);
    configure->setObjectName("Button1049");
    layout->addWidget(regenerate);
    layout->addWidget(configure);
    layout->addStretch();
    // QWizard asks isComplete() again only on this signal. Without it the Next button would keep
    // its old state while the user types.
    connect(edit_, &QLineEdit::textChanged, this, [this] { emit completeChanged(); });
    connect(regenerate, &QPushButton::clicked, this, [this] { run_regenerate_dialog(app_, {}, this); });
    connect(configure, &QPushButton::clicked, this, [this] {
        // The cast gives null when the page sits in some other wizard, and the button then does
        // nothing.
        if (auto* sheet = qobject_cast<CKitwrightDlg*>(wizard())) sheet->OpenSetup();
    });
}

bool CDlgPage1::isComplete() const { return is_serial_number_valid(edit_->text().toStdString()); }

// Nothing comes before this page, so Back is disabled on each visit. The page may not belong to a
// wizard yet, hence the check on wizard() before its button is asked for.
void CDlgPage1::OnSetActive() {
    RecordIndex();
    if (auto* back = wizard() ? wizard()->button(QWizard::BackButton) : nullptr) back->setEnabled(false);
}

// If an archive for the serial number exists, the user decides. Replace goes on to the lines
// below, Use Existing opens the regenerate dialog, and Cancel just returns; the last two keep the
// wizard here. The serial number is stored last, so a refused one never reaches app_.
bool CDlgPage1::validatePage() {
    const std::string serial = trim_blanks(edit_->text().toStdString());
    if (archive_exists(app_.archive_root, serial)) {
        CDlgDuplicateSN duplicate(this);
        const int answer = duplicate.exec();
        if (answer == CDlgDuplicateSN::kUseExisting) {
            run_regenerate_dialog(app_, serial, this);
            return false;
        }
        if (answer != QDialog::Accepted) return false;
    }
    app_.serial_number = serial;
    return true;
}

CDlgPage2::CDlgPage2(CKitwrightApp& app) : CKitPage(app, kMachineTypePage, "Select Machine Type", 264) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Select Basic Machine Type:", this));
    list_ = new QListWidget(this);
    list_->setObjectName("List1028");
    list_->setSortingEnabled(true);
    for (std::size_t i = 0; i < app.Platforms().size(); ++i) {
        auto* item = new QListWidgetItem(ui::qt_text(app.Platforms()[i].friendly_name));
        // The list is sorted by name, so a row number says nothing about the place in Platforms().
        // The index travels with the item: the platform at index 3 may well be shown in row 0.
        item->setData(Qt::UserRole, static_cast<int>(i));
        list_->addItem(item);
    }
    layout->addWidget(list_);
    // A double click acts as Next, so validatePage still runs and can refuse.
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { wizard()->next(); });
}

void CDlgPage2::OnSetActive() {
    RecordIndex();
    // The first row is selected only when nothing is, so coming back to the page keeps the earlier
    // choice.
    if (!list_->currentItem() && list_->count() > 0) list_->setCurrentRow(0);
}

bool CDlgPage2::validatePage() {
    QListWidgetItem* item = list_->currentItem();
    // With an empty list there is no current item, and the page can't be left forwards.
    if (!item) return false;
    const Platform& chosen = app_.Platforms().at(static_cast<std::size_t>(item->data(Qt::UserRole).toInt()));
    try {
        app_.SelectPlatform(chosen.folder);
        // Manager() is used only once ManagerPtr() has shown that there is a manager.
        if (app_.ManagerPtr()) app_.Manager().put_Platform(chosen.name);
    } catch (const std::exception& error) {
        ReportFailure(error);
    }
    app_.model = chosen.model;
    return true;
}

CPropRequired::CPropRequired(CKitwrightApp& app) : CKitPage(app, kRequiredPage, "Select Required Options", 269) {
    auto* layout = new QVBoxLayout(this);
    // These stay as patterns: arg() returns a new string, so the same text can be filled in again
    // for each group.
    titleFormat_ = "Options Required for '%1' Platform";
    promptFormat_ = "Select Required '%1' Option Type:";
    title_ = new QLabel(this);
    prompt_ = new QLabel(this);
    list_ = new QListWidget(this);
    list_->setObjectName("List1000");
    list_->setSortingEnabled(true);
    layout->addWidget(title_);
    layout->addWidget(prompt_);
    layout->addWidget(list_);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { wizard()->next(); });
}

QString CPropRequired::Prompt() const { return prompt_->text(); }

// The model is rebuilt on each visit, because the platform or its options may have changed since
// the last one. If no required group is open, the page moves on without asking.
void CPropRequired::OnSetActive() {
    RecordIndex();
    try {
        model_ = std::make_unique<RequiredOptions>(app_.Manager());
        if (model_->AreRequirementsMet())
            PassOn();
        else
            FillForNextGroup();
    } catch (const std::exception& error) {
        ReportFailure(error);
    }
}

// Used when the page opens and again after each choice, so one page serves all the open groups in
// turn. The candidate's index is stored in the item because the list is sorted, and the first row
// is selected so that Next has something to take.
void CPropRequired::FillForNextGroup() {
    title_->setText(titleFormat_.arg(ui::qt_text(model_->PlatformName())));
    prompt_->setText(promptFormat_.arg(ui::qt_text(model_->OpenGroup())));
    list_->clear();
    for (const RequiredCandidate& candidate : model_->Candidates()) {
        auto* item = new QListWidgetItem(ui::qt_text(candidate.friendly_name));
        item->setData(Qt::UserRole, candidate.index);
        list_->addItem(item);
    }
    if (list_->count() > 0) list_->setCurrentRow(0);
}

// Returning false is also how the page steps to the next group. With two open groups, the first
// Next records a choice, refills the list and stays; the second finds nothing more to ask and lets
// the wizard go on. An error is reported and holds the page as well.
bool CPropRequired::validatePage() {
    try {
        // There is no model if building it has failed so far; the user is then let through instead
        // of being stuck here.
        if (!model_) return true;
        if (model_->AreRequirementsMet()) return true;
        QListWidgetItem* item = list_->currentItem();
        if (!item) {
            shell::show_message("You must select one of the options listed.", shell::MB_OK | shell::MB_ICONWARNING);
            return false;
        }
        if (model_->Choose(item->data(Qt::UserRole).toInt())) return true;
        FillForNextGroup();
    } catch (const std::exception& error) {
        ReportFailure(error);
    }
    return false;
}

CPropPage2b::CPropPage2b(CKitwrightApp& app) : CKitPage(app, kMadeAvailablePage, "Install Options", 270) {
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(
        "Select additional options that will be available for the user to install.\nOptions not "
        "selected will not be included on the Configuration Disk.",
        this);
    QFont bold = text->font();
    bold.setBold(true);
    text->setFont(bold);
    layout->addWidget(text);
    layout->addWidget(new QLabel("Non-Installed Options To Make Available", this));
    list_ = new QListWidget(this);
    list_->setObjectName("List1000");
    layout->addWidget(list_);
    auto* all = new QPushButton("Check &All", this);
    auto* none = new QPushButton("&Uncheck All", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(all);
    buttons->addWidget(none);
    buttons->addStretch();
    layout->addLayout(buttons);
    // Both buttons change the model and then redraw the list from it, so the two can't drift
    // apart.
    connect(all, &QPushButton::clicked, this, [this] {
        model_.CheckAll(true);
        Show();
    });
    connect(none, &QPushButton::clicked, this, [this] {
        model_.CheckAll(false);
        Show();
    });
    connect(list_, &QListWidget::itemChanged, this, [this] { TakeTicks(); });
}

// Row i belongs to entry i, because Show() adds the rows in entry order and the list isn't sorted;
// sorting it would put ticks on the wrong options. The double bound covers a list and a model of
// different lengths.
void CPropPage2b::TakeTicks() {
    auto& entries = model_.Entries();
    for (int i = 0; i < list_->count() && i < static_cast<int>(entries.size()); ++i)
        entries[i].ticked = list_->item(i)->checkState() == Qt::Checked;
}

void CPropPage2b::Show() {
    // Holds back the list's signals during the refill, so that itemChanged can't run TakeTicks on
    // a half-filled list and overwrite the model's ticks.
    const QSignalBlocker quiet(list_);
    list_->clear();
    for (const OfferedOption& entry : model_.Entries()) {
        auto* item = new QListWidgetItem(ui::qt_text(entry.friendly_name));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(entry.ticked ? Qt::Checked : Qt::Unchecked);
        list_->addItem(item);
    }
}

void CPropPage2b::OnSetActive() {
    RecordIndex();
    try {
        model_.Activate(app_.ManagerPtr());
    } catch (const std::exception& error) {
        ReportFailure(error);
    }
    // Runs after a failure too, so the list shows whatever the model now holds.
    Show();
}

// The ticks are read once more before the names are taken from the model. On an error
// made_available keeps its old value and the page stays open.
bool CPropPage2b::validatePage() {
    TakeTicks();
    try {
        app_.made_available = model_.TickedNames();
    } catch (const std::exception& error) {
        ReportFailure(error);
        return false;
    }
    return true;
}

CDlgPage3::CDlgPage3(CKitwrightApp& app) : CKitPage(app, kBacklashPage, "Backlash", 263) {
    auto* form = new QFormLayout(this);
    // The fields belong to the page through their parent, so Qt deletes them with it and no member
    // points to them.
    for (const char* axis : {"X", "Y", "Z"}) {
        auto* field = new QDoubleSpinBox(this);
        field->setLocale(QLocale::c());  // with a point, as every other number field, whatever the user's locale
        form->addRow(QString("%1 backlash:").arg(axis), field);
    }
}

// Does not wait for the user; with no validatePage of its own, the page adds no check on the way
// through.
void CDlgPage3::OnSetActive() {
    RecordIndex();
    PassOn();
}

}  // namespace kitwright
