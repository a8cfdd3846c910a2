#pragma once
// The Options page (template 9189) of the active configuration, and the
// Reinstall Options dialog (9190). The page is set up the first time it is
// shown; a page never shown saves nothing when the sheet closes.

#include <QDialog>
#include <QWidget>
#include <functional>
#include <memory>

#include "MivoSetup/app/config_options.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace setup {

class CTARKSetupApp;

class CPropOptions : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 9189;
    enum ControlId : int {
        kList = 1000,
        kArea = 1004,
        kRemove = 1007,
        kReinstall = 1008,
        kRecalc = 1009,
        kHelp = 1013,
        kDefaults = 1016,
        kHint = 1364,
    };

    CPropOptions(CTARKSetupApp& app, QWidget* parent = nullptr);
    ~CPropOptions() override;

    bool OnInitDialog();
    void OnSetActive();
    // OK's check; true when the page was never opened.
    bool OnApply();
    void OnRemove();
    void OnReinstall();
    bool Opened() const { return opened_; }
    ConfigOptions* Model() const { return model_.get(); }
    QListWidget* List() const { return list_; }
    QPushButton* RemoveButton() const { return remove_; }
    // Chooses the records to reinstall; the dialog by default (tests replace it).
    std::function<std::vector<OptionListItem*>(const std::vector<OptionListItem*>&)> chooseReinstall;
    // Replaces the option manager's maker (tests).
    ConfigOptions::ManagerFactory makeManager;

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void Show();
    void UpdateButtons();
    void OnItemChanged(QListWidgetItem* item);

    CTARKSetupApp& app_;
    std::unique_ptr<ConfigOptions> model_;
    bool opened_ = false;
    bool showing_ = false;
    QWidget* area_;
    QListWidget* list_;
    QPushButton* remove_;
    QPushButton* reinstall_;
    QPushButton* defaults_;
    QLabel* help_;
};

class CDlgReinstall : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 9190;
    CDlgReinstall(const std::vector<OptionListItem*>& removed, QWidget* parent = nullptr);
    // The ticked records, from the last entry to the first.
    std::vector<OptionListItem*> Chosen() const;
    QListWidget* List() const { return list_; }

private:
    std::vector<OptionListItem*> removed_;
    QListWidget* list_;
    QPushButton* reinstall_;
};

}  // namespace setup
