/*
 * Gathers the preference pages in one tabbed dialog and runs it modally. The constructor builds
 * the pages over one shared PrefsValues, selects the tab remembered from the last OK and marks
 * each page as it comes into view. On OK, accept first checks the marked pages, then lets them
 * give back their entries, and remembers the current tab for the next opening.
 */
#include "control/frame/dlg_prefs.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <mutex>

#include "control/panels/help/context_help.h"
#include "control/frame/dlg_prefs_pages.h"
#include "control/services/common/string_table.h"
#include "control/services/language/translate.h"
#include "ui/text/qt_strings.h"

namespace {

// Name of a dynamic property set on the page widget itself. A page never marked has no such
// property, which reads as false.
constexpr const char* kShownOnce = "prefsPageShown";

// The page active at the last OK, for the program's lifetime.
int g_firstPage = 0;

QString tab_title(const char* english) {
    std::string text = english;
    shell::translate_app_string(text);
    return ui::qt_text(text);
}

}  // namespace

void add_preferences_strings() {
    // Each dialog constructed calls this function, but the strings are registered just once per
    // process.
    static std::once_flag once;
    std::call_once(once, [] {
        shell::add_res_strings({
            {2016, "You are not authorized to do this. Select OK to enter the administrator's password."},
            {CDlgPrefs::kCaptionString, "Preferences"},
            {2028, "Current Mode: User"},
            {2029, "Current Mode: Administrator"},
            {2030, "You cannot modify security settings while in User Mode."},
        });
    });
}

CDlgPrefs::CDlgPrefs(PrefsValues& values, std::function<bool()> askPassword, QWidget* parent)
    : QDialog(parent), tabs_(new QTabWidget(this)) {
    add_preferences_strings();
    setWindowTitle(ui::qt_text(shell::load_res_string(kCaptionString)));
    // Adds to both lists together, so tab index i is also the index in pages_. The rest of the
    // class relies on this; a page added any other way would shift them apart.
    auto add = [this](CPropertyPageBase* page, const char* title) {
        pages_.push_back(page);
        tabs_->addTab(page, tab_title(title));
    };
    // Without this page every later tab moves down by one: Editor is tab 1 with it and tab 0
    // without. That is why the remembered page is a template id and not a tab index.
    if (values.controlPage) add(new CDlgPrefControl(values, this), "Control");
    add(new CDlgPrefEditor(values, this), "Editor");
    auto* security = new CDlgPrefSecurity(values, std::move(askPassword), this);
    // The member is read when the button is used, not copied here, because open_preferences sets
    // it only after the constructor has returned.
    security->changePassword = [this] {
        if (changePassword) changePassword();
    };
    add(security, "Security");
    add(new CPropLogs(values, this), "Log Files");
    add(new CPrefOther(values, this), "Misc.");
    // If no page has the remembered id, for example because the Control page is left out this
    // time, the first tab stays selected.
    for (int i = 0; i < tabs_->count(); ++i)
        if (pages_[static_cast<size_t>(i)]->TemplateId() == g_firstPage) tabs_->setCurrentIndex(i);

    // The sheet's Apply button is not offered.
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgPrefs::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgPrefs::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [] { open_context_help(kHelpTopic); });
    add_help_key(this, kHelpTopic);
    // Only pages the operator has seen give back their values at OK, as
    // only they were filled from the values.
    auto mark = [this](int index) {
        // The index is -1 when no tab is current.
        if (index >= 0) pages_[static_cast<size_t>(index)]->setProperty(kShownOnce, true);
    };
    // The first page was selected before the signal was connected, so it has to be marked by hand
    // or its entries would be skipped at OK.
    mark(tabs_->currentIndex());
    connect(tabs_, &QTabWidget::currentChanged, this, mark);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);
}

// Gives null for a page that was not added, which can happen for Control.
CPropertyPageBase* CDlgPrefs::Page(int templateId) const {
    for (CPropertyPageBase* page : pages_)
        if (page->TemplateId() == templateId) return page;
    return nullptr;
}

void CDlgPrefs::accept() {
    // Every page that was shown gives back its entries; the first refusal
    // keeps the sheet open on that page.
    for (int i = 0; i < tabs_->count(); ++i) {
        CPropertyPageBase* page = pages_[static_cast<size_t>(i)];
        if (!page->property(kShownOnce).toBool()) continue;
        if (!page->OnKillActive()) {
            tabs_->setCurrentIndex(i);
            return;
        }
    }
    // A second pass, so that no page's OnOK runs until all shown pages have agreed. If tabs 0 and
    // 2 were shown and 2 refuses, tab 0 has not had its OnOK either.
    for (CPropertyPageBase* page : pages_)
        if (page->property(kShownOnce).toBool()) page->OnOK();
    // Reached only on a successful OK; Cancel leaves the remembered page as it was.
    g_firstPage = pages_[static_cast<size_t>(tabs_->currentIndex())]->TemplateId();
    QDialog::accept();
}

int open_preferences(PrefsValues& values, const std::function<bool()>& askPassword, QWidget* parent,
                     const std::function<void()>& changePassword) {
    // The sheet and its pages live only for this call, while the values belong to the caller.
    CDlgPrefs sheet(values, askPassword, parent);
    sheet.changePassword = changePassword;
    return sheet.exec() == QDialog::Accepted ? 1 : 0;
}

int preferences_first_page() { return g_firstPage; }
