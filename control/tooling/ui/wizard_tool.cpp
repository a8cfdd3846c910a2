/*
 * Runs the tool set-up wizard around its pages. A page change leaves the old page and enters the
 * new one, and the pages write heights straight into the shared library. WTF_RESTORE_HEIGHT marks
 * a height that is only provisional, to be put back from savedHeight_ when the tool changes or the
 * wizard ends. Finish and Cancel both come to Close, which settles that height first, then saves
 * or reloads the library, and last ends the dialog.
 */
#include "control/tooling/ui/wizard_tool.h"

#include <QAbstractButton>
#include <cstdio>

#include "control/services/common/message_box.h"
#include "control/services/language/translate.h"
#include "control/tooling/tool_library.h"
#include "control/tooling/ui/list_tools.h"
#include "control/tooling/ui/tool_dialog_texts.h"
#include "control/tooling/ui/wizard_tool_pages.h"

CWizToolPage::CWizToolPage(CWizardTool* sheet, const char* caption) : sheet_(sheet) {
    std::string title = caption;
    shell::translate_app_string(title);
    setTitle(QString::fromStdString(title));
}

void CWizToolPage::SetNextAllowed(bool allowed) {
    nextAllowed_ = allowed;
    // The wizard asks isComplete() again only on this signal; without it the Next button would
    // keep its old state.
    emit completeChanged();
}

CWizardTool::CWizardTool(std::shared_ptr<CToolLibrary> library, std::string libraryPath, ToolWizardHost host,
                         QWidget* parent)
    : QWizard(parent), library_(std::move(library)), libraryPath_(std::move(libraryPath)), host_(std::move(host)) {
    setWindowTitle(QString::fromStdString(tool_dialog_text(IDS_TOOL_WIZARD_CAPTION)));
    setWizardStyle(QWizard::ClassicStyle);
    setOption(QWizard::NoBackButtonOnStartPage);
    setOption(QWizard::HaveHelpButton, false);
    setModal(false);
    add_tool_wizard_pages(this);
    // Needs the pages added above: a start id without a page is refused.
    setStartId(kWelcome);
    connect(this, &QWizard::currentIdChanged, this, [this](int id) { OnPageChanged(id); });
    if (host_.wizardOpen) host_.wizardOpen(true);
}

// After Close there is nothing left to undo here, as shownPage_ is -1 and the restore flag is
// clear. When a parent deletes the wizard without Close, this leaves the page and restores the
// height, but neither asks about the library nor saves it. The pages are child objects and still
// exist at this point.
CWizardTool::~CWizardTool() {
    if (auto* page = qobject_cast<CWizToolPage*>(this->page(shownPage_))) page->Leave();
    // A height still pending goes back.
    SetTool(0);
    if (host_.wizardOpen) host_.wizardOpen(false);
}

unsigned CWizardTool::SetFlags(unsigned bits, bool on) {
    flags_ = on ? (flags_ | bits) : (flags_ & ~bits);
    return flags_;
}

void CWizardTool::SetToolHeight(int tool, double height) {
    library_->SetToolHeight(tool, height);
    if (host_.refreshToolOffset) host_.refreshToolOffset();
}

// The restore must use the old tool_, so it comes before the assignment. If tool 5 was set to 0
// with 2.5 saved, SetTool(7) writes 2.5 back to tool 5 and then takes 7.
void CWizardTool::SetTool(int tool) {
    if (flags_ & WTF_RESTORE_HEIGHT) {
        SetFlags(WTF_RESTORE_HEIGHT, false);
        SetToolHeight(tool_, savedHeight_);
    }
    tool_ = tool;
}

void CWizardTool::AllowBack(bool allowed) {
    if (QAbstractButton* b = button(QWizard::BackButton)) b->setEnabled(allowed && !visitedIds().empty());
}

void CWizardTool::AllowCancel(bool allowed) {
    if (QAbstractButton* b = button(QWizard::CancelButton)) b->setEnabled(allowed);
}

CListTools* CWizardTool::ToolList() const {
    QWizardPage* shown = currentPage();
    return shown ? shown->findChild<CListTools*>() : nullptr;
}

void CWizardTool::OnPageChanged(int id) {
    // The signal comes after the change, so the page being left is known only from shownPage_. The
    // first time it is -1, which has no page.
    if (auto* old = qobject_cast<CWizToolPage*>(page(shownPage_))) old->Leave();
    shownPage_ = id;
    if (auto* now = qobject_cast<CWizToolPage*>(page(id))) now->Enter();
}

void CWizardTool::accept() {
    // Set before Close, which then saves without asking.
    SetFlags(WTF_FINISHED, true);
    Close();
}

void CWizardTool::reject() {
    // Escape and the window's close come here too: while a tool change runs
    // the page has disabled Cancel, and leaving then would abandon the run.
    const QAbstractButton* cancel = button(QWizard::CancelButton);
    if (cancel && !cancel->isEnabled()) return;
    Close();
}

void CWizardTool::Close() {
    if (closed_) return;
    closed_ = true;
    // Comes before the save, so a provisional 0 cannot reach the file.
    if (flags_ & WTF_RESTORE_HEIGHT) {
        SetFlags(WTF_RESTORE_HEIGHT, false);
        library_->SetToolHeight(tool_, savedHeight_);
    }
    if (flags_ & WTF_LIBRARY_CHANGED) {
        const bool keep =
            (flags_ & WTF_FINISHED) ||
            tool_message(IDS_KEEP_LIBRARY_CHANGES, shell::MB_YESNO | shell::MB_ICONQUESTION) != shell::IDNO;
        if (keep) {
            library_->Save(libraryPath_);
        } else {
            // Loaded aside and assigned in place: the kernel and the sensor
            // window keep pointing at this object.
            CToolLibrary fromFile;
            fromFile.Load(libraryPath_);
            library_->Assign(fromFile);
        }
    }
    if (host_.refreshToolOffset) host_.refreshToolOffset();
    if (auto* page = qobject_cast<CWizToolPage*>(this->page(shownPage_))) page->Leave();
    // Keeps the destructor from leaving the page a second time.
    shownPage_ = -1;
    // Not the wizard's own done(): it would clean up every visited page
    // and so undo the heights just kept.
    QDialog::done(QDialog::Rejected);
    // Deferred because Close may be running inside a signal from one of the wizard's own buttons.
    deleteLater();
}

std::string wizard_length_text(double inches, bool metric) {
    char text[64];
    // For 2.5 inches in metric this gives "63.5000", cut below to "63.5"; 4 inches gives
    // "4.00000", cut to "4".
    std::snprintf(text, sizeof text, metric ? "%.4f" : "%.5f", metric ? inches * 25.4 : inches);
    std::string shown = text;
    if (shown.find('.') != std::string::npos) {
        while (!shown.empty() && shown.back() == '0') shown.pop_back();
        if (!shown.empty() && shown.back() == '.') shown.pop_back();
    }
    // A tiny negative length such as -0.000001 prints as "-0.00000" and is trimmed to "-0".
    return shown == "-0" ? "0" : shown;
}

std::string wizard_tool_change_line(int tool, int q) {
    return "M6T" + std::to_string(tool) + std::string(20, ' ') + "Q" + std::to_string(q);
}
