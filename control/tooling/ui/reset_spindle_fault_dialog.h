#pragma once
// 1557 "Reset Spindle Fault": shown while the spindle drive reports a fault.
// It closes by itself (OK) once the fault clears; "Reset Fault..." pulses
// the drive's reset output and waits at most five seconds, with a progress
// window the operator can cancel. The dialog knows the machine only through
// `SpindleFaultLink`, so it serves any controller that has such a drive.

#include <cstdint>
#include <functional>

#include "control/panels/dialogs/dlg_base.h"

struct SpindleFaultLink {
    using KeepWaiting = std::function<bool(int percent)>;
    std::function<bool()> faultActive;  // the drive reports a fault
    // Pulses the drive's reset and waits for the fault to clear while
    // `keep_waiting` says so; true when it cleared.
    std::function<bool(const KeepWaiting& keep_waiting)> resetFault;
};

class CDlgResetSpindleFault : public CDlgBase {
public:
    static constexpr int kTemplateId = 1557;
    static constexpr int kResetButtonId = 1346;
    static constexpr int kPollMs = 500;

    explicit CDlgResetSpindleFault(SpindleFaultLink link, QWidget* parent = nullptr);
    ~CDlgResetSpindleFault() override;

    // "Reset Fault...": true when the fault cleared (the dialog then closes
    // with OK).
    bool ResetFault();

protected:
    std::string DialogSection() const override { return "Reset Spindle Fault"; }
    std::vector<int> TranslatedControls() const override { return {kResetButtonId, 2}; }
    void timerEvent(QTimerEvent* event) override;

private:
    SpindleFaultLink link_;
    int timer_ = 0;
};

// Shows the dialog on the user-interface thread (a call from another thread
// waits for it); true when it closed with OK (the fault cleared).
bool show_reset_spindle_fault(const SpindleFaultLink& link);
