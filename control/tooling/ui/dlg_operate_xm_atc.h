#pragma once
// Dialog 7000 "Operate ATC" of the platter on the stepper back-end (also
// made by the simulation): the platter's home switch shown live (every
// 250 ms) and, with the card, the platter axis's encoder position; buttons
// that clamp or open the drawbar, retract or extend the platter, home it,
// move it to position 0 or one holder back or forward. While the dialog is
// open the card lets the platter axis move.

#include "control/tooling/ui/dlg_operate_platter.h"

class CAtcPlatterPV;
class StepperChangerLink;

class CDlgOperateXMATC : public CDlgOperatePlatter {
public:
    static constexpr int kHelpTopic = 9;
    CDlgOperateXMATC(ControlContext* ctx, CAtcPlatterPV* platter, QWidget* parent = nullptr);
    ~CDlgOperateXMATC() override;

    // One tick: the home switch and, with the card, the encoder position.
    void Refresh() override;

protected:
    std::string DialogSection() const override { return "DlgOperateXMATC"; }
    std::vector<int> TranslatedControls() const override { return {1340, 1368, 1374, 1370, 1371, 1372, 1373, 1}; }
    void OnInitDialog() override;
    bool OnControlCommand(int id, unsigned notification) override;

private:
    StepperChangerLink* Card() const;
    // Runs calls of the stepper interface; a failing one is shown to the
    // operator and answers false.
    template <class F>
    bool OnCard(F calls);
    void EnableAxis(bool on);
    void MoveToZero();
    void Home();
    void StepBy(int holders);
    void StepSimulatedBy(int holders);

    CAtcPlatterPV* platter_;
    bool axisEnabled_ = false;
    bool readPosition_ = true;
};
