/*
 * Provides the wizard's folder picker and its dialogs for duplicate serial numbers, regenerating a
 * disk from an archive, and setup. Folder choices go through browse_for_folder, which uses a
 * browser set by the program if there is one and the desktop's own if not. Regenerating picks an
 * archive folder first, then writes a config disk or an install CD from it. Install image paths
 * are kept in the settings by platform name, and the archive root lives in CKitwrightApp, where it
 * has to end in a separator.
 */
#include "Kitwright/wizard/kit_dialogs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "Kitwright/core/config_disk.h"
#include "Kitwright/wizard/media.h"
#include "Kitwright/wizard/qt_progress.h"
#include "control/services/common/message_box.h"
#include "platform/files/files.h"
#include "platform/log/safe_format.h"
#include "ui/windows/centre_window.h"

namespace kitwright {
namespace {

// One browser for the whole program, made on first use. It is returned by reference so that
// set_folder_browser can replace it; while it is empty, the desktop's dialog is used.
FolderBrowser& current_browser() {
    static FolderBrowser browser;
    return browser;
}

// Asks again until a folder passes accept or the user cancels. The path changes only on success,
// so after a refusal the dialog opens where it did before. The separator is added before accept
// runs, which lets a check append a file name directly.
bool desktop_browser(std::string& path, QWidget* owner, const std::string& title,
                     const std::function<bool(const std::string&)>& accept) {
    for (;;) {
        const QString chosen =
            QFileDialog::getExistingDirectory(owner, QString::fromStdString(title), QString::fromStdString(path));
        if (chosen.isEmpty()) return false;
        const std::string folder = platform::add_trailing_separator(chosen.toStdString());
        if (!accept || accept(folder)) {
            path = folder;
            return true;
        }
    }
}

void tell(const std::string& text) { shell::show_message(text, shell::MB_OK | shell::MB_ICONERROR); }

}  // namespace

// The result isn't checked here, so a browser that was set from outside has to apply accept
// itself.
bool browse_for_folder(std::string& path, QWidget* owner, const std::string& title,
                       const std::function<bool(const std::string&)>& accept) {
    if (current_browser()) return current_browser()(path, owner, title, accept);
    return desktop_browser(path, owner, title, accept);
}

// An empty function brings the desktop's dialog back.
void set_folder_browser(FolderBrowser browser) { current_browser() = std::move(browser); }

// Closes with one of three results: Accepted for Replace, kUseExisting for Use Existing and
// Rejected for Cancel. The caller has to tell all three apart.
CDlgDuplicateSN::CDlgDuplicateSN(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Duplicate Serial Number Entered");
    setObjectName("Dialog134");
    auto* layout = new QVBoxLayout(this);
    for (const char* line :
         {"!! The specified serial number is already in use !!", "Choose:", "REPLACE\t- To replace the existing files.",
          "USE EXISTING\t- To copy the existing files to a configuration disk.",
          "CANCEL\t- To enter a different serial number."})
        layout->addWidget(new QLabel(line, this));
    auto* buttons = new QDialogButtonBox(this);
    auto* replace = buttons->addButton("&Replace", QDialogButtonBox::AcceptRole);
    auto* existing = buttons->addButton("Use &Existing...", QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    // Enter picks the choice that leaves the existing files in place.
    existing->setDefault(true);
    layout->addWidget(buttons);
    connect(replace, &QPushButton::clicked, this, &QDialog::accept);
    // An ActionRole button doesn't close the dialog by itself, so it is closed here with its own
    // result code.
    connect(existing, &QPushButton::clicked, this, [this] { done(kUseExisting); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    QApplication::beep();
}

// Returns 0 for a valid image, 1 when the user cancels and E_INVALIDARG for a folder that is no
// install image. A cancel leaves path alone; a wrong folder is stored in it, so a second try
// starts from there.
long BrowseInstallImage(CKitwrightApp&, std::string& path, QWidget* owner) {
    std::string chosen = path;
    if (!browse_for_folder(chosen, owner, "Select Install Image", &CKitwrightApp::IsInstallImage)) return 1;
    path = chosen;
    // The desktop browser has already made this check, but one set through set_folder_browser need
    // not have.
    if (CKitwrightApp::IsInstallImage(path)) return 0;
    tell("Path does not appear to be a valid Install Image!\n\nPlease select a valid Install Image.");
    return platform::com::E_INVALIDARG;
}

// The stored path is used without a question if it still leads to an install image. Otherwise the
// user is asked, and the answer is saved for next time. On false, path is always empty.
bool GetInstallImage(CKitwrightApp& app, const std::string& platform, std::string& path, QWidget* owner) {
    path = app.Settings().GetString("PlatformImages", platform.c_str(), "");
    if (CKitwrightApp::IsInstallImage(path)) return true;
    const std::string ask = platform::format_message(
        "Path to Install Image for '%s' hasn't been specified.\nPlease locate the Install CD image now.", {platform});
    if (shell::show_message(ask, shell::MB_OKCANCEL | shell::MB_ICONQUESTION) != shell::IDOK) {
        path.clear();
        return false;
    }
    // Only a wrong folder comes round again; success and cancel both return.
    for (;;) {
        const long chosen = BrowseInstallImage(app, path, owner);
        if (chosen == 0) {
            app.Settings().WriteString("PlatformImages", platform.c_str(), path.c_str());
            return true;
        }
        if (chosen == 1) {
            path.clear();
            return false;
        }
    }
}

CDlgRegen::CDlgRegen(CKitwrightApp& app, const std::string& serial, QWidget* parent)
    : QDialog(parent), app_(app), given_(!serial.empty()) {
    setWindowTitle("Regenerate Existing Config Disk");
    setObjectName("Dialog133");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    serial_ = new QLineEdit(QString::fromStdString(serial), this);
    serial_->setReadOnly(true);
    auto* select = new QPushButton("&Select...", this);
    auto* row = new QHBoxLayout;
    row->addWidget(serial_);
    row->addWidget(select);
    form->addRow("&Regenerate Serial #:", row);
    layout->addLayout(form);
    auto* diskMode = new QRadioButton("Generate &Config Disk", this);
    cdMode_ = new QRadioButton("Create Install CD with Config", this);
    diskMode->setChecked(true);
    layout->addWidget(diskMode);
    layout->addWidget(cdMode_);
    floppyA_ = new QRadioButton("&A", this);
    floppyB_ = new QRadioButton("&B", this);
    // Only the floppy buttons need a group. Qt keeps the two mode buttons, which are in none,
    // exclusive among themselves because they share a parent.
    auto* floppies = new QButtonGroup(this);
    floppies->addButton(floppyA_);
    floppies->addButton(floppyB_);
    (app.Settings().GetInt("Defaults", "TrgDrive", 0) == 1 ? floppyB_ : floppyA_)->setChecked(true);
    auto* floppyRow = new QHBoxLayout;
    floppyRow->addWidget(new QLabel("Floppy Drive:", this));
    floppyRow->addWidget(floppyA_);
    floppyRow->addWidget(floppyB_);
    layout->addLayout(floppyRow);
    drives_ = new QComboBox(this);
    for (char letter : writer_drive_letters()) drives_->addItem(QString("%1:").arg(letter));
    // With no CD writer, only the config disk can be generated.
    if (drives_->count() == 0) cdMode_->setEnabled(false);
    auto* cdRow = new QHBoxLayout;
    cdRow->addWidget(new QLabel("In CD Burner:", this));
    cdRow->addWidget(drives_);
    layout->addLayout(cdRow);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton("&Generate", QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(select, &QPushButton::clicked, this, &CDlgRegen::OnSelect);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgRegen::OnGenerate);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// With a serial number from the caller there is nothing to pick. Otherwise the folder is chosen
// before the dialog is shown. A new QDialog already has the result Rejected, and a successful pick
// doesn't change that, so it is chosenFolder_ that shows whether an archive was taken.
bool CDlgRegen::Open() {
    if (given_) return true;
    OnSelect();
    return result() != QDialog::Rejected || !chosenFolder_.empty();
}

// Cancelling the picker closes the whole dialog, also when it was opened with the Select button. A
// folder that turns out to be no archive leaves the earlier choice as it was.
void CDlgRegen::OnSelect() {
    std::string folder = app_.archive_root;
    // The path arrives with its trailing separator, so the file name can be added directly. The
    // search ignores case.
    const auto holds_manifest = [](const std::string& path) {
        return platform::find_path_nocase(path + "Manifest.ini").has_value();
    };
    if (!browse_for_folder(folder, ui::shown_owner(this), "Select Configuration Archive Folder", holds_manifest)) {
        reject();
        return;
    }
    const ChosenArchive chosen = archive_from_selection(folder);
    if (chosen.folder.empty()) {
        tell("Selected directory does not appear to be a valid Configuration Archive Folder");
        return;
    }
    // The package is read from the folder chosen, which the browser checked.
    chosenFolder_ = chosen.folder;
    given_ = false;
    serial_->setText(QString::fromStdString(chosen.serial_number));
}

void CDlgRegen::OnGenerate() {
    const std::string serial = serial_->text().toStdString();
    if (serial.empty()) {
        tell("You must select a valid Archive directory!");
        return;
    }
    // A folder picked by hand wins over the serial number. Without one the path is built from the
    // root, so "/archive/" and "SN1" give "/archive/SN1/"; this works only while archive_root ends
    // in a separator.
    const std::string archive = chosenFolder_.empty() ? app_.archive_root + serial + "/" : chosenFolder_;
    QtProgress progress;
    long result = 0;
    if (cdMode_->isChecked()) {
        const QString text = drives_->currentText();
        // The letter D stands in when the drive list has no entry.
        result = build_install_cd(app_, archive, text.isEmpty() ? 'D' : text.at(0).toLatin1(), true, progress, this);
    } else {
        result =
            write_config_disk(app_, archive, floppy_target(app_, floppyB_->isChecked() ? 'B' : 'A'), true, progress);
        if (result == 0) shell::show_message("Configuration Disk Created from Archive", shell::MB_OK);
    }
    // A negative result is a failure and leaves the dialog open for another try. A positive one
    // closes it too, but the message above appears only for 0.
    if (result >= 0) accept();
}

// Returns 1 once a disk or CD run has closed the dialog, and 0 if the user backed out, be it in
// the folder picker or in the dialog itself.
int run_regenerate_dialog(CKitwrightApp& app, const std::string& serial, QWidget* owner) {
    CDlgRegen dialog(app, serial, owner);
    if (!dialog.Open()) return 0;
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

CDlgSetup::CDlgSetup(CKitwrightApp& app, QWidget* parent) : QDialog(parent), app_(app) {
    setWindowTitle("Kitwright Setup");
    setObjectName("Dialog132");
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    root_ = new QLineEdit(QString::fromStdString(app.archive_root), this);
    root_->setReadOnly(true);
    auto* set = new QPushButton("&Set...", this);
    row->addWidget(new QLabel("&Archive Root:", this));
    row->addWidget(root_);
    row->addWidget(set);
    layout->addLayout(row);
    layout->addWidget(new QLabel("Platform-Specific Install Images", this));
    images_ = new QListWidget(this);
    for (const Platform& platform : app.Platforms()) {
        const std::string folder = app.Settings().GetString("PlatformImages", platform.name.c_str(), "");
        auto* item = new QListWidgetItem(QString::fromStdString(platform.name + "\t" + folder));
        // Name and folder are kept apart from the shown text, so accept() can read them back
        // without splitting the line at the tab.
        item->setData(Qt::UserRole, QString::fromStdString(platform.name));
        item->setData(Qt::UserRole + 1, QString::fromStdString(folder));
        images_->addItem(item);
    }
    layout->addWidget(images_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(set, &QPushButton::clicked, this, [this] {
        std::string folder = root_->text().toStdString();
        if (browse_for_folder(folder, this)) root_->setText(QString::fromStdString(folder));
    });
    // Changes only the list item; nothing reaches the settings until accept() runs, so Cancel
    // drops it. If the picker is cancelled, folder is unchanged and the item gets its old value
    // back.
    connect(images_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        std::string folder = item->data(Qt::UserRole + 1).toString().toStdString();
        BrowseInstallImage(app_, folder, this);
        item->setData(Qt::UserRole + 1, QString::fromStdString(folder));
        item->setText(item->data(Qt::UserRole).toString() + "\t" + QString::fromStdString(folder));
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgSetup::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Image paths and the archive root are taken over together when OK is pressed. A platform with no
// folder is skipped, so no empty entry is written for it.
void CDlgSetup::accept() {
    for (int i = 0; i < images_->count(); ++i) {
        const QListWidgetItem* item = images_->item(i);
        const std::string folder = item->data(Qt::UserRole + 1).toString().toStdString();
        if (!folder.empty())
            app_.Settings().WriteString("PlatformImages", item->data(Qt::UserRole).toString().toStdString().c_str(),
                                        folder.c_str());
    }
    // Other code appends the serial number straight to archive_root, so the separator has to be
    // there even if the shown text lacks it.
    app_.archive_root = platform::add_trailing_separator(root_->text().toStdString());
    QDialog::accept();
}

void show_about_box(QWidget* owner) { QMessageBox::about(owner, "About Kitwright", "Kitwright Version 4.4"); }

}  // namespace kitwright
