#pragma once
// 1558 "Setup Spindle" for the high-speed spindle: the standard spindle
// window plus whether the spindle is warm, "&Warmup Now..." while it is cold
// and allowed on, and the warm-up options.

#include <functional>

#include "control/panels/setup_dialogs/dlg_spindle.h"

class QLabel;

struct SpindleSetupLink {
    std::function<bool()> warmed;
    std::function<bool()> spindleAllowed;  // the machine lets output 0 come on
    std::function<int()> warmUp;
    std::function<int()> editOptions;
};

class CDlg45KSpindleSetup : public CDlgSpindle {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1558;
    static constexpr int kStateText = 1356, kWarmupNow = 1351, kOptions = 1352;
    static constexpr int kStateMs = 250;

    CDlg45KSpindleSetup(SpindleSetupLink link, QWidget* parent = nullptr, ControlContext* context = ctl_get_context());

    // One look at the spindle: the state text and "&Warmup Now...".
    void RefreshWarmState();
    QString StateText() const;

protected:
    void OnInitDialog() override;
    bool OnControlCommand(int id, unsigned notification) override;
    std::vector<int> TranslatedControls() const override;

private:
    void WarmUpNow();

    SpindleSetupLink link_;
    QLabel* state_ = nullptr;
    QString warmText_, coldText_;
};

// The window behind ControllerOps slot 73 while the warm-up is tracked.
int run_45k_spindle_setup(ControlContext* ctx);
