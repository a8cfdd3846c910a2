#pragma once
// The Options page (template 9189) of the active configuration, and the
// Reinstall Options dialog (9190). The page is set up the first time it is
// shown; a page never shown saves nothing when the sheet closes.

#include <QDialog>
#include <QWidget>
#include <functional>
#include <memory>

#include "Kitwright/option/option_list_page.h"
#include "MivoSetup/app/config_options.h"

class QListWidget;
class QPushButton;

namespace setup {

class CTARKSetupApp;

class CPropOptions : public QWidget, public kitoption::OptionListPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 9189;

    CPropOptions(CTARKSetupApp& app, QWidget* parent = nullptr);
    ~CPropOptions() override;

    bool OnInitDialog();
    void OnSetActive();
    // OK's check; true when the page was never opened.
    bool OnApply();
    bool Opened() const { return opened_; }
    ConfigOptions* Model() const { return model_.get(); }
    // Replaces the option manager's maker (tests).
    ConfigOptions::ManagerFactory makeManager;

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    kitoption::OptionList* Options() const override { return model_.get(); }
    void ReportFailure(const std::exception& error) override;
    std::vector<OptionListItem*> Offered() const override { return model_->RemovedItems(); }
    bool ChooseInDialog(const std::vector<OptionListItem*>& offered, std::vector<OptionListItem*>& chosen) override;

private:
    CTARKSetupApp& app_;
    std::unique_ptr<ConfigOptions> model_;
    bool opened_ = false;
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
