#pragma once
// The main frame's view of the 3D machine window: its 3D commands reach
// the window, the 3D control and the model through Machine3DPort.

#include <QPointer>
#include <functional>
#include <string>

#include "control/frame/machine_3d_port.h"
#include "control/verify/machine3d/machine_setup.h"
#include "control/verify/machine3d/ui/cnc3d_frame.h"

// What the set-up dialogs need beyond the window: the configured model,
// the model folder ("SETUP.3DC") and the verification window's replay with
// the new stock.
struct Machine3DDialogContext {
    int modelIndex = -1;
    std::string modelFolder;
    std::string dataFolder;  // where Save Workpiece starts
    std::function<void(const machine3d::MachineSetup&)> replayVerification;
};

// The edition's Setup Machine dialog on the window's model: true on OK.
using MachineDialogRunner = std::function<bool(QWidget* parent, machine3d::CVirtualMachine& model)>;
void set_machine_dialog_runner(MachineDialogRunner runner);

class Machine3DFramePort : public Machine3DPort {
public:
    explicit Machine3DFramePort(machine3d::CCNC3DFrame* frame, Machine3DDialogContext dialogs = {})
        : frame_(frame), dialogs_(std::move(dialogs)) {}

    bool IsVisible() const override { return frame_ && frame_->isVisible(); }
    bool IsMinimised() const override { return frame_ && frame_->isMinimized(); }
    bool IsActiveChild() const override;
    void Restore() override;
    void ShowAndActivate() override;
    void Activate() override;
    void Hide() override;
    void Maximise() override;
    void Normalise() override;
    void Place(int x, int y, int width, int height) override;
    void UpdateWindow() override;

    void SetNextClick(short mode) override;
    short Escape() override;
    short GetNextClick() override;
    void SaveCameraPos() override;
    void SetCameraPos(const CameraPosData& data) override;
    void GetCameraPos(CameraPosData& data) override;
    std::string GetResourcePath() override;

    int MachineState() const override;
    void SetWorkpieceVisible(bool visible) override;
    void SaveWorkpiece() override;
    void Render() override;
    void Initialize() override;
    void SetTableVisible() override;
    void SendToolToOrigin() override;

    machine3d::CCNC3DFrame* Frame() const { return frame_; }
    // Shut-down: the model lets the controller go.
    void ReleaseModel() {
        if (frame_) frame_->ReleaseModel();
    }

    CameraPosData& StoredCamera() override { return camera_; }
    bool& WorkpieceShown() override { return frame_->WorkpieceShown(); }
    CellTexts& Cells() override;
    void SerializeEnvironment(bool save) override;
    bool RunCellDialog(const std::string& resourcePath, CellTexts& texts) override;
    bool RunMachineDialog() override;

private:
    ko3d::IKo3DSim* Control() const { return frame_ ? frame_->Control() : nullptr; }
    QPointer<machine3d::CCNC3DFrame> frame_;
    CameraPosData camera_;
    CellTexts cells_;
    Machine3DDialogContext dialogs_;
};
