#pragma once
// The installed-options page (page 3) over its model, and the reinstall
// dialog (137) that belongs to it.

#include <QDialog>
#include <QListWidget>
#include <memory>

#include "Kitwright/core/installed_options.h"
#include "Kitwright/option/option_list_page.h"
#include "Kitwright/wizard/kit_page.h"

class QPushButton;

namespace kitwright {

class CPropOptions : public CKitPage, public kitoption::OptionListPage {
    Q_OBJECT
public:
    explicit CPropOptions(CKitwrightApp& app);
    void OnSetActive() override;
    bool validatePage() override;

    InstalledOptions* Model() const { return model_.get(); }

protected:
    kitoption::OptionList* Options() const override { return model_.get(); }
    void ReportFailure(const std::exception& error) override { CKitPage::ReportFailure(error); }
    std::vector<OptionListItem*> Offered() const override { return model_->Reinstallable(); }
    bool ChooseInDialog(const std::vector<OptionListItem*>& offered, std::vector<OptionListItem*>& chosen) override;

private:
    std::unique_ptr<InstalledOptions> model_;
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
