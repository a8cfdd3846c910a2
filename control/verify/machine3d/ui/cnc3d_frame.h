#pragma once
// CCNC3DFrame: the 3D machine window. It creates the 3D control in its
// right pane, opens its render window with the two extra views, creates
// the machine model of the configured 3D machine, loads the scene's
// environment, and handles the control's notifications: joints, impacts
// (which stop a run) and clicked parts. Closing only hides it.

#include <QMdiSubWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "control/kernel/machine/machine_view.h"
#include "control/verify/machine3d/sim_notification.h"
#include "control/verify/machine3d/ui/cnc3d_views.h"
#include "control/verify/machine3d/ui/environment_group.h"
#include "control/verify/machine3d/virtual_mill.h"
#include "sim3d/control/ko3dsim_interfaces.h"
#include "sim3d/scene/camera_navigation.h"

class QSplitter;

namespace machine3d {

class Ko3DControlSink;

struct Machine3DWindowOptions {
    Machine3DConfig config;
    int modelIndex = -1;
    std::string windowProfile;           // where "GraphicWindowPos" is kept
    std::vector<std::string> devices;    // the control's rendering devices ({"NullDevice"}: draws nothing)
    std::function<void()> movedOrSized;  // the main frame's layout becomes custom
    // Where the control-panel emulation's two 3D panes live (the main
    // frame); none without it.
    QWidget* emulationArea = nullptr;
};

class CCNC3DFrame : public QMdiSubWindow, public MachineView {
public:
    explicit CCNC3DFrame(QWidget* parent = nullptr);
    ~CCNC3DFrame() override;

    // Creates the control, its render window and the model; false (with
    // the message the failure calls for) when there is no 3D window.
    bool Create(ControlContext* ctx, const Machine3DWindowOptions& options);

    CVirtualMachine* Model() const { return model_.get(); }
    ko3d::IKo3DSim* Control() const { return control_.get(); }
    std::array<EnvironmentGroup, kEnvironmentGroups>& Environment() { return environment_; }
    ko3d::CameraPosData& Camera() { return camera_; }
    bool& WorkpieceShown() { return workpieceShown_; }

    // The controller is going: the model lets it go (its settings saved)
    // and the window shows the scene as it stands. The position thread must
    // have stopped, since its cycle reads the controller through the model.
    void ReleaseModel();

    void SerializeEnvironment(bool save);
    // A notification text of the control (copy-data 0x8065).
    void OnNotification(const std::string& text);
    void SaveLayout(bool save);
    const std::vector<ko3d::WindowId>& WindowList() const { return windowList_; }
    // The emulation's 3D panes "Fanuc3D" (0) and "Fanuc3D2" (1); null
    // without an emulation area.
    CEmul3D* EmulationPane(int n) const { return n == 0 || n == 1 ? emulationPanes_[n].data() : nullptr; }

    // MachineView: the kernel's calls, from whichever thread they come.
    bool IsWindowAlive() const override { return model_ != nullptr; }
    void OnOutput101(bool on) override;
    void ShowValue(double value) override;
    void SendCommand(const char* command) override;
    void ResetToolTable() override;

    // The failure messages ("Fail to create 3D", "Fail to init 3D").
    static void SetErrorHandler(std::function<void(const std::string&)> handler);
    // Called after each frame creation step that fails (tests).
    std::string lastError;

protected:
    // The main frame's layout broadcast: wParam 1 saves the placement, 0 restores it.
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void Fail(const std::string& text);
    // The emulation's two 3D panes, children of `area`, join the window list.
    void CreateEmulationPanes(QWidget* area);
    void ReportOperatorPlacement();
    void HandleImpact(const SimNotification& n);

    ControlContext* ctx_ = nullptr;
    Machine3DWindowOptions options_;
    QSplitter* outer_ = nullptr;
    QSplitter* inner_ = nullptr;
    CCNC3DView* view_ = nullptr;
    std::array<CCNC3DView2*, 2> extraViews_{};
    std::array<QPointer<CEmul3D>, 2> emulationPanes_{};
    std::shared_ptr<platform::com::IDispatch> dispatch_;
    std::shared_ptr<ko3d::IKo3DSim> control_;
    std::vector<ko3d::WindowId> windowList_;
    ko3d::CameraPosData camera_;
    std::array<EnvironmentGroup, kEnvironmentGroups> environment_{};
    bool workpieceShown_ = true;
    std::shared_ptr<Ko3DControlSink> sink_;
    std::shared_ptr<CVirtualMachine> model_;
};

// The program-wide model while the 3D window lives (null otherwise). The
// position thread holds its copy for one cycle.
std::shared_ptr<CVirtualMachine> program_machine_model();
// One position cycle's work of the model: positions and input/output images.
void machine3d_position_cycle();

}  // namespace machine3d
