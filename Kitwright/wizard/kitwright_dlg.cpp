/*
 * Builds the wizard sheet, runs it and carries the lead-screw folder and target drive from one run
 * to the next. DoModal creates the pages, runs them and saves the two settings. Each page change
 * reaches the new page through Activate; a page that wants to be passed over answers with
 * UWM_SKIP_PAGE, which event() turns into a step.
 */
#include "Kitwright/wizard/kitwright_dlg.h"

#include <QAbstractButton>

#include "Kitwright/wizard/build_pages.h"
#include "Kitwright/wizard/identity_pages.h"
#include "Kitwright/wizard/kit_dialogs.h"
#include "Kitwright/wizard/options_page.h"
#include "ui/messages/window_message.h"

namespace kitwright {

CKitwrightDlg::CKitwrightDlg(CKitwrightApp& app, QWidget* parent) : QWizard(parent), app_(app) {
    setWindowTitle("Create Corvane CNC MCI Files");
    setObjectName("KitwrightSheet");
    setWizardStyle(QWizard::ClassicStyle);
    setOption(QWizard::HaveHelpButton, false);
    setOption(QWizard::HaveCustomButton1, true);
    setOption(QWizard::HaveCustomButton2, true);
    setButtonText(QWizard::CustomButton1, "Set&up...");
    setButtonText(QWizard::CustomButton2, "&About Kitwright...");
    connect(this, &QWizard::customButtonClicked, this, [this](int which) {
        if (which == QWizard::CustomButton1) OpenSetup();
        if (which == QWizard::CustomButton2) OpenAbout();
    });
    connect(this, &QWizard::currentIdChanged, this, &CKitwrightDlg::OnPageChanged);
}

void CKitwrightDlg::Prepare() {
    pages_ = {new CDlgPage1(app_),    new CDlgPage2(app_),   new CPropRequired(app_),
              new CPropOptions(app_), new CPropPage2b(app_), new CDlgPage3(app_)};
    leadScrew_ = new CDlgPage4(app_);
    disk_ = new CDlgPage5(app_);
    pages_.push_back(leadScrew_);
    pages_.push_back(disk_);
    pages_.push_back(new CDlgPage6(app_));
    // QWizard moves through ids in ascending order, so travel follows Index(). PageAt() goes by
    // position in pages_, so both orders must agree.
    for (CKitPage* page : pages_) setPage(page->Index(), page);
    leadScrew_->SetFolder(QString::fromStdString(app_.Settings().GetString("Defaults", "SrcLECPath", ".\\")));
    disk_->SetFloppy(app_.Settings().GetInt("Defaults", "TrgDrive", 0));
}

int CKitwrightDlg::DoModal() {
    Prepare();
    const int result = exec();
    Finish(result);
    return result;
}

void CKitwrightDlg::Finish(int result) {
    // A cancelled sheet leaves both stored settings as they were.
    if (result != QDialog::Accepted) return;
    app_.Settings().WriteString("Defaults", "SrcLECPath", leadScrew_->Folder().toStdString().c_str());
    app_.Settings().WriteInt("Defaults", "TrgDrive", disk_->Floppy());
}

void CKitwrightDlg::OpenSetup() {
    CDlgSetup setup(app_, this);
    setup.exec();
}

void CKitwrightDlg::OpenAbout() { show_about_box(this); }

void CKitwrightDlg::OnPageChanged(int id) {
    if (button(QWizard::CancelButton)) button(QWizard::CancelButton)->setVisible(id != kDonePage);
    // The id is -1 while the sheet has no current page; the cast then gives null and nothing is
    // activated.
    if (auto* page = qobject_cast<CKitPage*>(this->page(id))) page->Activate();
}

bool CKitwrightDlg::event(QEvent* event) {
    if (auto* message = ui::WindowMessage::from(event); message && message->message() == UWM_SKIP_PAGE) {
        // Page 3 entered from 2 goes on to 4; entered from 4 it returns to 2. next() runs the
        // page's validatePage first, back() does not.
        if (message->wParam() != 0)
            next();
        else
            back();
        return true;
    }
    return QWizard::event(event);
}

}  // namespace kitwright
