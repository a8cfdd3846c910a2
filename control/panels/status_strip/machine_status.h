#pragma once
// The machine status strip: the blinking error indicator, the feed and the
// spindle speed in effect, and gauges for spindle load, air pressure and the
// controller's motion queue. A state display active in every mode; its
// notifications run on the position display's update thread and reach the
// widgets through queued calls.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

#include "control/kernel/machine/ctl_functions.h"
#include "control/panels/dialogs/bar_dialog.h"
#include "control/panels/observers/info_display.h"
#include "control/panels/status_strip/status_model.h"

class CCustomLabel;
class CDXNGauge;
class CErrorIndicator;
class CInfoManager;
class QLabel;

inline constexpr int IDD_MACHINE_STATUS = 274;

class CDlgMachineStatus : public CBarDialog, public CInfoDisplay {
    Q_OBJECT
public:
    explicit CDlgMachineStatus(QWidget* parent = nullptr);
    ~CDlgMachineStatus() override;

    // Creates the strip along the bottom edge and registers it as a display.
    int CreateBar(ControlContext* ctx, CInfoManager* observers);

    int Attach(ControlContext* ctx, int mode) override;
    int Detach(ControlContext* ctx, int mode) override;
    void OnFeedChanged(double feed, int rapid) override;
    void OnSpindleChanged(double speed) override;
    void OnRefresh(ControlContext* ctx) override;

    QString FeedText() const;
    QString SpindleText() const;
    CDXNGauge& QueueGauge() { return *queue_; }
    CDXNGauge& SpindleLoadGauge() { return *spindleLoad_; }
    CDXNGauge& AirPressureGauge() { return *airPressure_; }
    CErrorIndicator& Indicator() { return *indicator_; }
    // How many refreshes wait on the user-interface thread: one at most.
    int RefreshesWaiting() const { return refreshPosted_.load() ? 1 : 0; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The latest state for the user-interface thread: the feed and spindle
    // texts of every notification and refresh since the last one shown, the
    // newest winning, and the latest refresh's flags and readings.
    struct PendingRefresh {
        MachineStatusModel::Refresh texts;
        std::optional<uint32_t> flags;
        uint32_t now = 0;
        std::optional<ControllerReadings> readings;
        uint8_t kind = 0;
    };
    void Post(std::function<void()> work);
    // Hands the pending state to the user-interface thread unless a call to
    // show it already waits there.
    void PostPending();
    void ShowPendingRefresh();
    void ShowGauges(const ControllerReadings& readings, uint8_t kind);
    void BuildControls();

    std::atomic<ControlContext*> ctx_{nullptr};
    CInfoManager* observers_ = nullptr;
    MachineStatusModel model_;
    std::atomic<bool> visible_{false};
    CErrorIndicator* indicator_ = nullptr;
    CCustomLabel* feed_ = nullptr;
    CCustomLabel* spindle_ = nullptr;
    CDXNGauge* spindleLoad_ = nullptr;
    CDXNGauge* airPressure_ = nullptr;
    CDXNGauge* queue_ = nullptr;
    std::mutex pendingLock_;
    PendingRefresh pending_;
    std::atomic<bool> refreshPosted_{false};
};
