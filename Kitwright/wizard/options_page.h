#pragma once
// The installed-options page (page 3) over its model, and the reinstall
// dialog (137) that belongs to it.

#include <QDialog>
#include <QListWidget>
#include <memory>

#include "Kitwright/core/installed_options.h"
#include "Kitwright/wizard/kit_page.h"

class QLabel;
class QPushButton;

namespace kitwright {

class CPropOptions : public CKitPage {
    Q_OBJECT
public:
    explicit CPropOptions(CKitwrightApp& app);
    void OnSetActive() override;
    bool validatePage() override;

    InstalledOptions* Model() const { return model_.get(); }
    QListWidget* List() const { return list_; }
    QPushButton* RemoveButton() const { return remove_; }
    QPushButton* ReinstallButton() const { return reinstall_; }
    QLabel* Help() const { return help_; }
    void OnRemove();
    void OnReinstall();
    // Chooses the records to reinstall; the dialog by default (tests replace it).
    std::function<std::vector<OptionListItem*>(const std::vector<OptionListItem*>&)> chooseReinstall;

private:
    void Show();
    void UpdateButtons();
    void OnItemChanged(QListWidgetItem* item);
    static bool HiddenOptionsAsked();

    std::unique_ptr<InstalledOptions> model_;
    QWidget* area_;
    QListWidget* list_;
    QPushButton* defaults_;
    QPushButton* remove_;
    QPushButton* reinstall_;
    QLabel* help_;
    bool showing_ = false;
};

class CDlgReinstall : public QDialog {
    Q_OBJECT
public:
    CDlgReinstall(const std::vector<OptionListItem*>& removed, QWidget* parent = nullptr);
    // The ticked records, from the last entry to the first.
    std::vector<OptionListItem*> Chosen() const;
    QListWidget* List() const { return list_; }

private:
    std::vector<OptionListItem*> removed_;
    QListWidget* list_;
    QPushButton* reinstall_;
};

}  // namespace kitwright
