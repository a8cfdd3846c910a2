#pragma once
// The jog panel: the docked window through which the operator moves the
// axes by hand, in steps of one of three sizes or continuously while a key
// is held, at one of three speeds. Jog keys come from its arrow buttons, the
// PC keyboard (through its keyboard hook while it has the jog focus) and the
// machine's own jog keys (through the jog input monitor). While it is
// active the controller is in jog mode and a 50 ms timer supervises the
// motion.

#include <QBasicTimer>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>

#include "control/panels/dialogs/scenic_dialog.h"
#include "control/panels/jog_panel/jog_motion.h"
#include "control/panels/jog_panel/jog_settings.h"

class CJogMonitor;
class CJogBtn;
class CODCheckBox;
class JogKeyHook;
class QLabel;
class QGridLayout;

// Control ids of the panel.
enum JogPanelControl : int {
    IDC_JOG_STEP_A = 1058,
    IDC_JOG_STEP_B = 1059,
    IDC_JOG_STEP_C = 1060,
    IDC_JOG_CONTINUOUS = 1071,
    IDC_JOG_KEYPAD = 1062,
    IDC_JOG_WHEEL = 1064,
    IDC_JOG_SLOW = 1067,
    IDC_JOG_MEDIUM = 1068,
    IDC_JOG_FAST = 1069,
    IDC_JOG_STEP_A_VALUE = 1057,
    IDC_JOG_STEP_B_VALUE = 1065,
    IDC_JOG_STEP_C_VALUE = 1066,
    IDC_JOG_STYLE_LABEL = 1665,
};

// The three speed buttons and the three step fields, slowest and smallest first.
inline constexpr int kJogSpeedButtons[] = {IDC_JOG_SLOW, IDC_JOG_MEDIUM, IDC_JOG_FAST};
inline constexpr int kJogStepValues[] = {IDC_JOG_STEP_A_VALUE, IDC_JOG_STEP_B_VALUE, IDC_JOG_STEP_C_VALUE};
// Command numbers up to this one are the window's commands; larger ones are
// messages.
inline constexpr int kLastJogCommandId = 1224;

inline constexpr int ID_JOG_SETTINGS = 32787;
inline constexpr int ID_ACTIVATE_JOG = 32826;
inline constexpr int kJogTimerId = 4419;
// The state word of UWM_JOG_KEY: the key came from the machine's inputs.
inline constexpr int kJogFromInputs = 0x100;

// Set while the emulated control panel's hand wheel drives the axes: the
// jog panel then keeps the jog focus wherever the keyboard focus is.
void set_emul_wheel_active(bool on);
bool emul_wheel_active();

// Shows `window` with `shown` only on machines with more than three axes.
void show_for_fourth_axis(QWidget* window, bool shown, const ControlContext* ctx);

class CDlgJog : public CScenicDialog {
    Q_OBJECT
public:
    static constexpr int kTimerMs = 50;
    // The panel follows Inch/Metric while it is not jogging too.
    static constexpr int kUnitsPollMs = 250;

    // `monitor` null: the program's one jog input monitor.
    CDlgJog(ControlContext* ctx, const std::filesystem::path& profile, QWidget* parent = nullptr,
            CJogMonitor* monitor = nullptr, int templateId = 153);
    ~CDlgJog() override;

    // The request (true) takes the jog focus; a check (false) keeps it only
    // while the keyboard focus is on the panel or nowhere. The active state.
    int Activate(bool request);
    int IsActive() const { return active_; }
    // 1 when the back-end refused the jog.
    int StartJog(int position);
    void OnJogPoll();
    void OnJogKey(int code, int state);
    void DispatchJogAction();
    void OnButtonPressed(int id, int pressed);
    void Leave();

    virtual void SelectStepMode(int mode, bool focus);
    virtual void SelectJogStyle(int style);
    virtual void SelectSpeed(int index);
    void LoadSaveSettings(bool save);

    int StepMode() const { return stepMode_; }
    int SpeedIndex() const { return speedIndex_; }
    int JogStyle() const { return jogStyle_; }
    const std::array<double, 3>& Steps() const { return settings_.steps; }
    const std::array<double, 3>& Speeds() const { return settings_.speeds; }
    double MaxJogDist() const { return settings_.maxJogDist; }
    // The settings dialog's new values: kept and shown.
    void SetValues(const std::array<double, 3>& speeds, const std::array<double, 3>& steps);
    bool Moving() const { return motion_.moving; }
    bool ContinuousCheck() const { return continuousCheck_; }
    const std::filesystem::path& Profile() const { return profile_; }
    ControlContext* Ctx() const { return ctx_; }
    JogKeyHook* KeyHook() const { return hook_.get(); }
    CJogMonitor* Monitor() const { return monitor_; }

    int GetToolTipText(QWidget* control, std::string& text) override;
    // The reason the last jog was refused, as the panel shows it.
    QString RefusalText() const;

    // Set by the program: focus to the main window, the target of the
    // context menu's commands, whether a command may run, and the settings
    // dialog (1 on OK).
    std::function<void()> focusMainWindow;
    QObject* commandTarget = nullptr;
    std::function<bool(unsigned command)> commandAllowed;
    std::function<int(CDlgJog&)> runSettingsDialog;

protected:
    void DoDataExchange(DataExchange& dx) override;
    bool OnControlCommand(int id, unsigned notification) override;
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    // Where derived panels add their controls (below the standard ones).
    QGridLayout* Layout() const { return layout_; }
    CODCheckBox* Button(int id) const;
    // A read-only length shown at (row, column) of the layout.
    void AddValueField(int id, double value, int row, int column);

private:
    void BuildControls();
    void AddJogArrow(int id, int position, int row, int column);
    bool JoggingPossible() const;
    bool FocusInside() const;
    // Gives the keyboard focus to the panel, in whatever window it sits.
    void TakeFocus();
    void SetActive(bool on);
    void LightStepButtons();
    void LightSpeedButtons();
    void ShowForStyle();
    void OnFunctionKey(int code);
    void UpdateJogStep();
    bool HasHandWheel() const;

    ControlContext* ctx_;
    std::filesystem::path profile_;
    CJogMonitor* monitor_;
    std::unique_ptr<JogKeyHook> hook_;
    QGridLayout* layout_ = nullptr;
    QLabel* styleLabel_ = nullptr;
    // Why the last jog moved nothing (empty once one moves).
    QLabel* refusalLabel_ = nullptr;
    std::vector<CJogBtn*> arrows_;

    JogSettings settings_;
    int active_ = 0;
    // Timer ticks during which a requested activation takes the focus back
    // from whoever grabs it: a menu that issued the request hands the focus
    // back to the window it came from only after it has closed.
    int focusClaimTicks_ = 0;
    static constexpr int kFocusClaimTicks = 10;
    QBasicTimer timer_;
    QBasicTimer unitsTimer_;
    JogMotion motion_;
    int stepMode_ = -1;
    int speedIndex_ = -1;
    int jogStyle_ = -1;
    int lastMetric_ = -1;
    bool continuousCheck_ = false;
    bool fromInputs_ = false;
    bool saved_ = false;
};
