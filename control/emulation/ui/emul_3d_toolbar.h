#pragma once
// The 3D pane's tool bar (dialog 1776): a column of seven buttons beside
// the emulation's 3D window for the camera and click modes of the 3D
// control and the workpiece of the 3D machine. The click modes are
// Emul3DClickModes over the control the wiring hands out; without a
// control (no 3D machine window) the buttons are disabled.

#include <QWidget>
#include <functional>
#include <map>
#include <memory>

#include "control/emulation/core/emul_3d_tools.h"

struct ControlContext;
class CToolTipButton;

namespace emul {

struct Emul3DToolBarWiring {
    // The 3D control's calls for the emulation's render window; null without one.
    std::function<Emul3DControl*()> control;
    // The 3D machine model is initialised (reset workpiece needs it).
    std::function<bool()> modelReady;
    std::function<void()> resetWorkpiece;
    // The machine model's workpiece visibility and the 3D frame's
    // remembered flag of it.
    std::function<void(bool shown)> setWorkpieceVisible;
    std::function<bool()> workpieceShown;
    // The camera of the emulation's second 3D window (CEmul3D's
    // SaveCameraPos and RestoreCameraPos).
    std::function<void()> saveCamera;
    std::function<void()> restoreCamera;
    // The lathe's move of the tool to the workpiece's corner (its "Send
    // Tool to Origin" button).
    std::function<void()> sendToolToOrigin;
};

class CDlgEmul3DToolBar : public QWidget {
    Q_OBJECT
public:
    enum : int {
        IDD = 1776,
        IDC_REDIRECT = 1287,
        IDC_FOLLOW = 1288,
        IDC_DRAG = 1286,
        IDC_CORNER = 1289,
        IDC_POINT = 1290,
        IDC_RESET = 1291,
        IDC_WORKPIECE = 1292
    };
    static constexpr int kWidth = 39;

    CDlgEmul3DToolBar(ControlContext* ctx, Emul3DToolBarWiring wiring, QWidget* parent = nullptr);
    ~CDlgEmul3DToolBar() override;

    // What the bar drives, handed over by the 3D machine window once its
    // emulation windows exist.
    void SetWiring(Emul3DToolBarWiring wiring);
    // Mode 0 cancels any click mode; 4, 5, 10, 11, 12 toggle theirs.
    void ToggleClickMode(short mode);
    void SetWorkpieceShown(bool shown);
    // Whether the mode's button shows pressed.
    bool ModePressed(short mode) const;
    // Escape from the emulation's window: cancels the click mode that shows
    // pressed; false when none does, so Escape keeps its meaning there.
    bool CancelClickMode();
    // A 3D control is there to drive.
    bool HasControl() const;
    // The main frame's camera commands (33013, 33032); false without a camera.
    bool SaveCamera();
    bool RestoreCamera();
    CToolTipButton* Button(int id) const;
    // The icon a button shows now.
    int Icon(int id) const;
    // Sending the tool needs an idle simulated machine with the spindle off
    // (on a lathe also an active turret).
    bool SendToolAllowed() const;
    // Enables the buttons for what the machine allows now.
    void UpdateButtons();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    CToolTipButton* AddButton(int id, int icon, const char* tip);
    void SetIcon(int id, int icon);
    void ShowWorkpieceState(bool shown);
    void SendToolToOrigin();
    // The click modes over the control of now; null without one.
    Emul3DClickModes* Modes();
    bool Idle() const;

    ControlContext* ctx_;
    Emul3DToolBarWiring wiring_;
    std::map<int, CToolTipButton*> buttons_;
    std::map<int, int> icons_;
    Emul3DControl* boundControl_ = nullptr;
    std::unique_ptr<Emul3DClickModes> modes_;
};

}  // namespace emul
