#pragma once
// The choice between the two colour schemes of the emulated control's
// screens (its Setup Colors command).

#include "control/panels/dialogs/dlg_base.h"

class CDlgEmulColors : public CDlgBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 878;
    enum : int { IDC_OLD_STYLE = 1804, IDC_NEW_STYLE = 1805 };

    explicit CDlgEmulColors(QWidget* parent = nullptr);

    int scheme = 0;  // 0 old style, 1 new style

protected:
    void DoDataExchange(DataExchange& dx) override;
    std::string DialogSection() const override { return "DlgEmulColors"; }
    std::vector<int> TranslatedControls() const override { return {IDC_OLD_STYLE, IDC_NEW_STYLE, 1, 2}; }
};
