#pragma once
// The Preferences sheet: the five pages over one copy of the values, OK,
// Cancel and Help. The page that was active at the last OK opens first.

#include <QDialog>
#include <functional>
#include <vector>

#include "control/frame/prefs_values.h"

class CPropertyPageBase;
class QTabWidget;

class CDlgPrefs : public QDialog {
    Q_OBJECT
public:
    static constexpr unsigned kCaptionString = 2017;
    static constexpr int kHelpTopic = 17;

    // `values` is the sheet's copy; the Control page is made only when
    // values.controlPage is set. `askPassword` checks the administrator.
    CDlgPrefs(PrefsValues& values, std::function<bool()> askPassword, QWidget* parent = nullptr);

    QTabWidget* Tabs() const { return tabs_; }
    CPropertyPageBase* Page(int templateId) const;
    std::function<void()> changePassword;

public slots:
    void accept() override;

private:
    QTabWidget* tabs_;
    std::vector<CPropertyPageBase*> pages_;
};

// The strings of the sheet and its command (2016, 2017, 2028..2030).
void add_preferences_strings();

// Runs the sheet on `values`; 1 when it ended with OK (the values then hold
// the operator's choices and the active page is remembered), else 0.
int open_preferences(PrefsValues& values, const std::function<bool()>& askPassword, QWidget* parent,
                     const std::function<void()>& changePassword = {});
// The template id of the page that opens first (0 before any OK).
int preferences_first_page();
