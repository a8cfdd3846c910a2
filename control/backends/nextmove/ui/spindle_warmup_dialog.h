#pragma once
// 310 "Warming Spindle...": the timed warm-up of the high-speed spindle.
// Each second it shows the progress and the time left; it closes with OK
// once the spindle is warm (or by "Continue Now", when allowed) and with
// Cancel when the spindle goes off, a running program stops, or the
// operator stops the warm-up.

#include <functional>

#include "control/backends/nextmove/device/nm_spindle_xt.h"
#include "control/panels/dialogs/dlg_base.h"

class QCheckBox;
class QLabel;
class QProgressBar;

struct WarmupLink {
    std::function<bool()> spindleOn;
    std::function<bool()> warmed;
    std::function<bool()> runStopped;  // a program runs and has a stop code
};

class CDlg45KWarmup : public CDlgBase {
public:
    static constexpr int kTemplateId = 310;
    static constexpr int kTickMs = 1000;

    CDlg45KWarmup(nextmove::WarmupWindowModel& model, WarmupLink link, QWidget* parent = nullptr);
    ~CDlg45KWarmup() override;

    // One tick: close or show the progress.
    void Tick();
    QString RemainingText() const;
    int Progress() const;

protected:
    std::string DialogSection() const override { return "Warming Spindle"; }
    std::vector<int> TranslatedControls() const override { return {1350, 1}; }
    void timerEvent(QTimerEvent* event) override;
    void done(int result) override;

private:
    nextmove::WarmupWindowModel& model_;
    WarmupLink link_;
    QProgressBar* bar_ = nullptr;
    QLabel* remaining_ = nullptr;
    QCheckBox* pauseBox_ = nullptr;
    int timer_ = 0;
};

// The window as the high-speed spindle runs it (user-interface thread).
int run_spindle_warmup_window(nextmove::WarmupWindowModel& model);
