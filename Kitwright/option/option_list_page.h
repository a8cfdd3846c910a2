#pragma once
// The options list page that both hosts show over their options list: the
// "Installed Options" group (the ticked list, Defaults, Remove and
// Reinstall) and the "Option Settings" group (the plug-ins' area and the
// help text). It is no widget itself: a host page derives from its own
// page class and from this, which lays the controls out on that page.

#include <QString>
#include <exception>
#include <functional>
#include <vector>

#include "Kitwright/option/option_list.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace kitoption {

class OptionListPage {
public:
    struct Look {
        QString hint;
        bool hint_wraps = false;
        int area_height = 160;
    };
    // Control ids, shared with the hosts' language-file sections.
    enum ControlId : int {
        kInstalledGroup = 1356,
        kSettingsGroup = 1357,
        kList = 1000,
        kArea = 1004,
        kRemove = 1007,
        kReinstall = 1008,
        kRecalc = 1009,
        kHelp = 1013,
        kDefaults = 1016,
        kHint = 1364,
    };

    OptionListPage(QWidget* page, const Look& look);
    // The page's controls outlive this part of the page: their signals stop here.
    virtual ~OptionListPage();
    OptionListPage(const OptionListPage&) = delete;
    OptionListPage& operator=(const OptionListPage&) = delete;

    QListWidget* List() const { return list_; }
    QPushButton* RemoveButton() const { return remove_; }
    QPushButton* ReinstallButton() const { return reinstall_; }
    QLabel* Help() const { return help_; }
    void OnRemove();
    void OnReinstall();
    // Chooses the records to reinstall; the host's dialog by default (tests replace it).
    std::function<std::vector<OptionListItem*>(const std::vector<OptionListItem*>&)> chooseReinstall;

protected:
    // The host's list, or null before it was made.
    virtual OptionList* Options() const = 0;
    virtual void ReportFailure(const std::exception& error) = 0;
    // The removed records the host offers for reinstalling.
    virtual std::vector<OptionListItem*> Offered() const = 0;
    // The host's reinstall dialog; false when it was cancelled.
    virtual bool ChooseInDialog(const std::vector<OptionListItem*>& offered, std::vector<OptionListItem*>& chosen) = 0;

    // Hidden options are listed when Shift and Ctrl are held as the page opens.
    static bool HiddenOptionsAsked();
    // Where the plug-in windows go, in the page's coordinates.
    RECT Placement() const;
    // Fills the list from the host's entries.
    void Show();
    void UpdateButtons();

private:
    void OnItemChanged(QListWidgetItem* item);

    QWidget* page_;
    QWidget* area_;
    QListWidget* list_;
    QPushButton* defaults_;
    QPushButton* remove_;
    QPushButton* reinstall_;
    QLabel* help_;
    bool showing_ = false;
};

}  // namespace kitoption
