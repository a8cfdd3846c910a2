/*
 * Runs a modal dialog whose three tabbed pages edit one shared copy of the settings, so the
 * caller's own groups stay as they were until it reads the result back. Changing tabs and pressing
 * OK both first ask the front page to accept its entries, and a refusal leaves that page in front.
 * DoModal activates the start page, then either runs the event loop or, in the automatic mode,
 * fits the view and accepts at once.
 */
#include "control/verify/ui/verify_setup_sheet.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "control/panels/help/context_help.h"
#include "control/services/language/translate.h"
#include "control/verify/ui/verify_commands.h"
#include "ui/controls/control_id.h"
#include "ui/text/qt_strings.h"

namespace verify {

CDlgVerSetup::CDlgVerSetup(const VerifySetupGroups& groups, Mode mode, int startPage, bool lockedStock,
                           ControlContext* context, QWidget* parent)
    : QDialog(parent), groups_(groups), preview_(std::make_unique<CCenterLinePlayer>()), mode_(mode) {
    std::string title = shell::load_res_string(IDS_VERIFY_SETUP_CAPTION);
    setWindowTitle(ui::qt_text(title.empty() ? "Verify Setup" : title));
    // DoModal casts the first entry to CPropVerView, so the view page must stay first.
    pages_ = {new CPropVerView(&groups_, preview_.get(), context),
              new CPropVerStock(&groups_, preview_.get(), context, lockedStock),
              new CPropVerOptions(&groups_, preview_.get(), context)};
    tabs_ = new QTabWidget(this);
    for (CPropVerifyBase* page : pages_) tabs_->addTab(page, page->Title());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    ui::set_control_id(buttons->button(QDialogButtonBox::Ok), 1);
    ui::set_control_id(buttons->button(QDialogButtonBox::Cancel), 2);
    ui::set_control_id(buttons->button(QDialogButtonBox::Help), 1280);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgVerSetup::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgVerSetup::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [] { open_context_help(kHelpTopic); });
    add_help_key(this, kHelpTopic);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);
    // The automatic mode starts on the view page whatever startPage says; otherwise 7 becomes 2
    // and -1 becomes 0.
    current_ = mode_ == kAutomaticFit ? 0 : std::clamp(startPage, 0, static_cast<int>(pages_.size()) - 1);
    tabs_->setCurrentIndex(current_);
    connect(tabs_, &QTabWidget::currentChanged, this, &CDlgVerSetup::OnPageChange);
}

// Left to QWidget's destructor, the tabs would be deleted only after the members, preview_
// included, are gone.
CDlgVerSetup::~CDlgVerSetup() {
    // The pages draw through the preview player: they go first.
    delete tabs_;
    tabs_ = nullptr;
}

int CDlgVerSetup::ActivePage() const { return current_; }

// A page that refuses its entries keeps the front.
void CDlgVerSetup::OnPageChange(int index) {
    if (index == current_) return;
    if (!pages_[static_cast<std::size_t>(current_)]->OnKillActive()) {
        // The tab widget has already switched, so it is turned back with its signals blocked to
        // avoid reporting another page change.
        const QSignalBlocker block(tabs_);
        tabs_->setCurrentIndex(current_);
        return;
    }
    current_ = index;
    pages_[static_cast<std::size_t>(current_)]->OnSetActive();
}

void CDlgVerSetup::accept() {
    // Only the front page is asked, since a page can be left only after passing this check.
    if (!pages_[static_cast<std::size_t>(current_)]->OnKillActive()) return;
    for (CPropVerifyBase* page : pages_) {
        page->OnOK();
        changed_ = changed_ || page->PageChanged();
    }
    QDialog::accept();
}

int CDlgVerSetup::DoModal() {
    pages_[static_cast<std::size_t>(current_)]->OnSetActive();
    if (mode_ == kAutomaticFit) {
        static_cast<CPropVerView*>(pages_.front())->FitAll();
        // This can return early when the page refuses, so the outcome is taken from result().
        accept();
        return result();
    }
    return exec();
}

}  // namespace verify
