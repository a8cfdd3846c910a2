/*
 * Carries the wizard from the compensation files to the finished package. Leaving CDlgPage4 makes
 * the machine descriptor, and copies the lead-screw files when a chosen option needs them.
 * CDlgPage5 then turns its buttons into a mode and a drive letter and gives build_package a
 * callback that writes the medium. CDlgPage6 lists the installed options and can ask for another
 * round through generate_more. The pages pass results on through the shared app_, and the
 * descriptor step has to run even when CDlgPage4 has nothing to ask.
 */
#include "Kitwright/wizard/build_pages.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWizard>

#include "Kitwright/core/config_disk.h"
#include "Kitwright/core/package_build.h"
#include "Kitwright/wizard/kit_dialogs.h"
#include "Kitwright/wizard/kitwright_dlg.h"
#include "Kitwright/wizard/media.h"
#include "Kitwright/wizard/qt_progress.h"
#include "control/services/common/message_box.h"
#include "platform/files/files.h"

namespace kitwright {

CDlgPage4::CDlgPage4(CKitwrightApp& app) : CKitPage(app, kLeadScrewPage, "Leadscrew Comp Files", 265) {
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox("Options", this);
    auto* inner = new QVBoxLayout(group);
    inner->addWidget(new QLabel("Specify the location of the LSAxis*.LEC LeadScrew Comp Files", group));
    auto* row = new QHBoxLayout;
    edit_ = new QLineEdit(group);
    edit_->setObjectName("Edit1010");
    row->addWidget(new QLabel("Comp File &Location:", group));
    row->addWidget(edit_);
    inner->addLayout(row);
    auto* browse = new QPushButton("B&rowse For Comp Files...", group);
    inner->addWidget(browse);
    layout->addWidget(group);
    layout->addStretch();
    // The browser starts from the text now in the box, which changes only if a folder is chosen.
    connect(browse, &QPushButton::clicked, this, [this] {
        std::string folder = edit_->text().toStdString();
        if (browse_for_folder(folder, this)) edit_->setText(QString::fromStdString(folder));
    });
}

QString CDlgPage4::Folder() const { return edit_->text(); }
void CDlgPage4::SetFolder(const QString& folder) { edit_->setText(folder); }

// Asked afresh on each call, because the options can change when the user goes back. If the option
// manager throws, the error is reported and the answer is no, so the page is passed over.
bool CDlgPage4::Needed() {
    try {
        return app_.HasOptionInGroup("LSComp");
    } catch (const std::exception& error) {
        ReportFailure(error);
        return false;
    }
}

void CDlgPage4::OnSetActive() {
    if (Needed()) return;
    // Passing on forwards runs this page's Next first, which makes the descriptor.
    PassOn();
}

// The descriptor comes first and the compensation files second; a failure in either returns false
// and keeps the wizard on this page. An empty box stays an empty string, while a typed Windows
// path is converted before the separator is added.
bool CDlgPage4::validatePage() {
    std::string folder = edit_->text().toStdString();
    if (!folder.empty()) folder = platform::add_trailing_separator(platform::from_windows_path(folder));
    if (!create_machine_mci(app_)) return false;
    if (Needed() && !copy_leadscrew_files(app_, folder)) return false;
    return true;
}

CDlgPage5::CDlgPage5(CKitwrightApp& app) : CKitPage(app, kDiskPage, "Create Configuration Disk", 266) {
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox("Options", this);
    auto* inner = new QVBoxLayout(group);
    const char* names[] = {"Generate &Config Disk", "Create Install CD with Config", "Archive Configuration Only"};
    // The mode and floppy buttons share one parent, and Qt would treat them as a single exclusive
    // set. A button group for each lets one mode and one floppy drive be chosen at the same time.
    auto* modes = new QButtonGroup(this);
    // The position in names is the mode number that SetMode and validatePage rely on: 0 config
    // disk, 1 install CD, 2 archive only. The object names run from Radio1039 to Radio1041.
    for (int i = 0; i < 3; ++i) {
        modes_[i] = new QRadioButton(names[i], group);
        modes_[i]->setObjectName(QStringLiteral("Radio%1").arg(1039 + i));
        modes->addButton(modes_[i]);
        inner->addWidget(modes_[i]);
    }
    modes_[0]->setChecked(true);
    inner->addWidget(new QLabel("Select this to generate a Config Disk or Install CD at a later time.", group));
    auto* floppyRow = new QHBoxLayout;
    floppyA_ = new QRadioButton("&A", group);
    floppyB_ = new QRadioButton("&B", group);
    auto* floppies = new QButtonGroup(this);
    floppies->addButton(floppyA_);
    floppies->addButton(floppyB_);
    floppyA_->setChecked(true);
    floppyRow->addWidget(new QLabel("Floppy Drive:", group));
    floppyRow->addWidget(floppyA_);
    floppyRow->addWidget(floppyB_);
    floppyRow->addStretch();
    inner->addLayout(floppyRow);
    auto* cdRow = new QHBoxLayout;
    drives_ = new QComboBox(group);
    for (char letter : writer_drive_letters()) drives_->addItem(QString("%1:").arg(letter));
    // Without a CD writer the install CD mode can't be picked; mode 0, checked above, remains the
    // choice.
    if (drives_->count() > 0)
        drives_->setCurrentIndex(0);
    else
        modes_[1]->setEnabled(false);
    cdRow->addWidget(new QLabel("In CD Burner:", group));
    cdRow->addWidget(drives_);
    cdRow->addStretch();
    inner->addLayout(cdRow);
    layout->addWidget(group);
    layout->addStretch();
}

int CDlgPage5::Floppy() const { return floppyB_->isChecked() ? 1 : 0; }
// Any number but 1 selects drive A.
void CDlgPage5::SetFloppy(int drive) { (drive == 1 ? floppyB_ : floppyA_)->setChecked(true); }
// Takes 0 to 2, since the number is used directly as an index into modes_.
void CDlgPage5::SetMode(int mode) { modes_[mode]->setChecked(true); }

void CDlgPage5::OnSetActive() { RecordIndex(); }

bool CDlgPage5::validatePage() {
    const BuildMode mode = modes_[1]->isChecked()   ? BuildMode::kInstallCd
                           : modes_[2]->isChecked() ? BuildMode::kArchiveOnly
                                                    : BuildMode::kConfigDisk;
    // Stays 0 when only the archive is made, as no medium is written. For a config disk, Floppy()
    // of 1 gives 'A' + 1, which is 'B'; for a CD the first letter of an entry such as "E:" is
    // taken.
    char drive = 0;
    if (mode == BuildMode::kConfigDisk) drive = static_cast<char>('A' + Floppy());
    if (mode == BuildMode::kInstallCd && !drives_->currentText().isEmpty())
        drive = drives_->currentText().at(0).toLatin1();
    QtProgress progress;
    // build_package gets the writing of the medium as a callback, so that step can use the dialogs
    // and the parent window of this page. It shows its own progress, apart from the one handed to
    // build_package.
    const MediumWriter writer = [this](BuildMode chosen, const std::string& archive, char letter) -> long {
        QtProgress shown;
        if (chosen == BuildMode::kInstallCd) return build_install_cd(app_, archive, letter, true, shown, this);
        return write_config_disk(app_, archive, floppy_target(app_, letter), true, shown);
    };
    return build_package(app_, mode, drive, progress, writer);
}

CDlgPage6::CDlgPage6(CKitwrightApp& app) : CKitPage(app, kDonePage, "Configuration Disk Created Successfully", 267) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Corvane CNC Configuration Disk has been created with the following options:", this));
    list_ = new QListWidget(this);
    list_->setObjectName("List1000");
    layout->addWidget(list_);
    layout->addWidget(new QLabel("To generate more Configuration Disks:", this));
    auto* more = new QPushButton("Generate More", this);
    more->setObjectName("Button1034");
    layout->addWidget(more);
    setFinalPage(true);
    // The flag is set before accept(), because accept() ends the wizard and the flag must be in
    // place by then.
    connect(more, &QPushButton::clicked, this, [this] {
        app_.generate_more = true;
        wizard()->accept();
    });
}

// The package is already built when this page opens, so there is nothing left to cancel. The list
// is emptied first, since the page may be entered more than once.
void CDlgPage6::OnSetActive() {
    RecordIndex();
    if (auto* cancel = wizard()->button(QWizard::CancelButton)) cancel->hide();
    list_->clear();
    try {
        mivocfg::IMivoOptionMgr& manager = app_.Manager();
        for (int i = 0, n = option_count(manager); i < n; ++i) {
            const OptionPtr option = option_at(manager, i);
            if (installed(*option))
                list_->addItem(QString::fromStdString(friendly_name(*option) + " - " + help_text(*option)));
        }
    } catch (const std::exception& error) {
        ReportFailure(error);
    }
}

}  // namespace kitwright
