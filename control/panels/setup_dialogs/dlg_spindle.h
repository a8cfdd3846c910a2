#pragma once
// The spindle outside a program run: speed by field or scroll bar, on, off,
// reverse, disable, the override back to 100 % and (on the NextMove card)
// the spindle fault reset. Every action takes effect at once; Done closes.

#include <functional>

#include "control/panels/dialogs/dlg_base.h"

class QKeyEvent;
class QScrollBar;
class QTimer;

// What the NextMove back-end offers for a faulted spindle; empty members
// mean the controller has no such reset (the button stays hidden).
struct SpindleFaultReset {
    std::function<bool(ControlContext*)> canReset;
    std::function<bool(ControlContext*)> isFaulted;
    std::function<void(ControlContext*, QWidget*)> resetDialog;
};
SpindleFaultReset& spindle_fault_reset();

class CDlgSpindle : public CDlgBase {
    Q_OBJECT
public:
    static constexpr int kStandardTemplate = 180;
    static constexpr int kSpeedEdit = 1134, kScroll = 1177, kMinLabel = 1180, kMaxLabel = 1181, kResetOverride = 1182,
                         kOn = 1178, kOff = 1179, kDisable = 1142, kReverse = 1143, kResetFault = 1347, kNotice = 1184,
                         kDone = 1219;
    static constexpr int kHelpIndex = 14;
    static constexpr int kRefreshMs = 1000;
    static constexpr unsigned kNoOverrideFlag = 0x100;  // of ExtraFlags: no timer, no override reset

    CDlgSpindle(int templateId = kStandardTemplate, QWidget* parent = nullptr,
                ControlContext* context = ctl_get_context());
    int RunModal(ControlContext* ctx);

    int speed = 0;
    int disabled = 0;
    int reverse = 0;
    int step = 10;

    // The override state: speed controls or the 0 % notice.
    void RefreshOverride();
    // Reads the speed text, clamps and sends it.
    void ApplySpeed();

public slots:
    void accept() override;

protected:
    void DoDataExchange(DataExchange& dx) override;
    void OnInitDialog() override;
    bool OnControlCommand(int id, unsigned notification) override;
    void keyPressEvent(QKeyEvent* event) override;
    std::string DialogSection() const override { return "DlgSetupSpindleMill"; }
    std::vector<int> TranslatedControls() const override;

private:
    void OnScroll(int action);
    void SendSpeed(int rpm);
    void ToggleDisable();
    void ResetFault();

    QScrollBar* scroll_ = nullptr;
    QTimer* timer_ = nullptr;
};

// The standard spindle dialog behind the kernel's spindle-dialog service.
int spindle_dialog(ControlContext* ctx, QWidget* parent = nullptr);
