#pragma once
// Dialog 5104 "Operate ATC" of the table-mount changer with a cover over
// its holders: "Open" and "Close" switch the cover's output (112) and show
// where that output stands.

#include "control/panels/dialogs/dlg_base.h"

class QRadioButton;

class CDlgOperateTMATC : public CDlgBase {
public:
    static constexpr int kTemplateId = 5104;
    static constexpr int kCoverOutput = 112;
    explicit CDlgOperateTMATC(ControlContext* ctx, QWidget* parent = nullptr);

    QRadioButton* Radio(int id) const;

protected:
    std::string DialogSection() const override { return "DlgOperateTMATC"; }
    std::vector<int> TranslatedControls() const override { return {1726, 1367, 1368, 1724, 1}; }
    void OnInitDialog() override;
    bool OnControlCommand(int id, unsigned notification) override;

private:
    // The radios follow the output, also when the back-end refused a switch.
    void ShowCover();

    ControlContext* ctx_;
};
