#pragma once
// Dialog 5104 "Operate ATC" of the table-mount changer with a cover over
// its holders: "Open" and "Close" switch the cover's output (112); they open
// showing input 112 and then follow the output.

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
    // After a click the radios follow the output, also when the back-end
    // refused the switch.
    void ShowCover(bool open);

    ControlContext* ctx_;
};
