#pragma once
// The two dialogs of the reference-tool wizard: 273 asks the operator to
// press E-stop and insert (or catch) the reference tool, 272 to close the
// door and release E-stop. Both poll the controller every 100 ms (timer
// 20771): Continue is enabled only in the right machine state, and input 32
// (the machine's cycle-start button) presses it.

#include "control/panels/dialogs/dlg_base.h"

class QPushButton;
class QLabel;

class CATCWizStep : public CDlgBase {
public:
    static constexpr int kTimerId = 20771;
    static constexpr int kTimerMs = 100;
    static constexpr int kTextId = 1292;
    static constexpr int kCycleStartInput = 32;

    CATCWizStep(int templateId, ControlContext* ctx, bool insert, QWidget* parent);
    // One poll of the timer (also called by tests).
    void Poll();
    bool ContinueEnabled() const;

protected:
    virtual bool CanContinue() const = 0;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    ControlContext* ctx_;
    bool insert_;
    QLabel* text_ = nullptr;
    QPushButton* continue_ = nullptr;
    QPushButton* cancel_ = nullptr;

private:
    int timer_ = 0;
};

class CATCWizAction : public CATCWizStep {
public:
    static constexpr int kTemplateId = 273;
    CATCWizAction(ControlContext* ctx, bool insert, QWidget* parent = nullptr);

protected:
    bool CanContinue() const override;
    std::string DialogSection() const override { return "DlgAtcWizAction"; }
    std::vector<int> TranslatedControls() const override { return {1716, 1, 2}; }
};

class CATCWizContinue : public CATCWizStep {
public:
    static constexpr int kTemplateId = 272;
    CATCWizContinue(ControlContext* ctx, bool insert, QWidget* parent = nullptr);
    void accept() override;

protected:
    bool CanContinue() const override;
    std::string DialogSection() const override { return "DlgAtcWizContinue"; }
    std::vector<int> TranslatedControls() const override { return {1, 2}; }
};

// The wizard on the user-interface thread: 1 done, 0 refused (StopCode 2).
int run_reference_tool_wizard(ControlContext* ctx, int insert, QWidget* parent);
