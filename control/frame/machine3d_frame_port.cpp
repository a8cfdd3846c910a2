/*
 * Translates the main frame's 3D commands into calls on three layers: the MDI child window, the 3D
 * control inside it and the machine model behind it. The window is held by a QPointer, which turns
 * null when the window is destroyed, so the methods here test it first and otherwise do nothing or
 * return 0, false or an empty text. The cell set-up exists twice, as numbers in the window's
 * environment and as texts in cells_. Cells() copies it from the window,
 * SerializeEnvironment(true) copies it back.
 */
#include "control/frame/machine3d_frame_port.h"

#include "control/verify/machine3d/virtual_mill.h"

#include <QFileDialog>
#include <QMdiArea>

#include "control/verify/machine3d/ui/dialog_texts.h"
#include "control/verify/machine3d/ui/dlg_setup_cell.h"
#include "control/verify/machine3d/ui/dlg_setup_machine.h"

namespace {

// The order is a contract with camera_record: view key, two angles, distance, then the three
// target coordinates, seven values in all. A change here has to be made there too.
std::vector<double> camera_values(const ko3d::CameraPosData& c) {
    return {static_cast<double>(c.viewKey),
            c.CameraAngle,
            c.CameraYAngle,
            c.FixedDistance,
            c.Target[0],
            c.Target[1],
            c.Target[2]};
}

ko3d::CameraPosData camera_record(const CameraPosData& data) {
    ko3d::CameraPosData c;
    const std::vector<double>& v = data.values;
    // A list that is too short gives a default record instead of a read past its end; the loop
    // below reaches v[6], the seventh value.
    if (v.size() < 7) return c;
    c.viewKey = static_cast<std::int32_t>(v[0]);
    c.CameraAngle = static_cast<float>(v[1]);
    c.CameraYAngle = static_cast<float>(v[2]);
    c.FixedDistance = static_cast<float>(v[3]);
    for (int i = 0; i < 3; ++i) c.Target[i] = static_cast<float>(v[static_cast<std::size_t>(4 + i)]);
    return c;
}

}  // namespace

// The area is null while the window is not inside an MDI area, and then it does not count as
// active.
bool Machine3DFramePort::IsActiveChild() const {
    return frame_ && frame_->mdiArea() && frame_->mdiArea()->activeSubWindow() == frame_;
}

void Machine3DFramePort::Restore() {
    if (frame_) frame_->showNormal();
}

void Machine3DFramePort::ShowAndActivate() {
    if (!frame_) return;
    // Shown first, because QMdiArea does not activate a hidden child.
    frame_->show();
    Activate();
}

void Machine3DFramePort::Activate() {
    if (frame_ && frame_->mdiArea()) frame_->mdiArea()->setActiveSubWindow(frame_);
}

void Machine3DFramePort::Hide() {
    if (frame_) frame_->close();  // closing only hides the 3D window
}

void Machine3DFramePort::Maximise() {
    if (frame_) frame_->showMaximized();
}

void Machine3DFramePort::Normalise() {
    if (frame_) frame_->showNormal();
}

void Machine3DFramePort::Place(int x, int y, int width, int height) {
    if (!frame_) return;
    // For a child window these coordinates are relative to its parent, not to the screen.
    frame_->setGeometry(x, y, width, height);
    frame_->show();
}

void Machine3DFramePort::UpdateWindow() {
    // Only schedules a repaint, so several calls in a row may end in one.
    if (frame_) frame_->update();
}

void Machine3DFramePort::SetNextClick(short mode) {
    if (Control()) Control()->SetNextClick(ko3d::Variant(), mode);
}

short Machine3DFramePort::Escape() { return Control() ? Control()->Escape(ko3d::Variant()) : 0; }

short Machine3DFramePort::GetNextClick() { return Control() ? Control()->GetNextClick(ko3d::Variant()) : 0; }

void Machine3DFramePort::SaveCameraPos() {
    if (Control()) Control()->SaveCameraPos();
}

void Machine3DFramePort::SetCameraPos(const CameraPosData& data) {
    ko3d::CameraPosData record = camera_record(data);
    // An empty list means that no camera has been stored, and the present view stays.
    if (Control() && !data.values.empty()) Control()->SetCameraPos(&record);
}

void Machine3DFramePort::GetCameraPos(CameraPosData& data) {
    ko3d::CameraPosData record;
    // When the control is missing or refuses, the caller's data keeps its former values.
    if (Control() && Control()->GetCameraPos(&record)) data.values = camera_values(record);
}

std::string Machine3DFramePort::GetResourcePath() {
    char buffer[512] = {};
    return Control() && Control()->GetResourcePath(buffer) ? std::string(buffer) : std::string();
}

// Without a model the state is 0, which differs from kMachine3DReady (3), so the machine does not
// pass for ready.
int Machine3DFramePort::MachineState() const { return frame_ && frame_->Model() ? frame_->Model()->State() : 0; }

void Machine3DFramePort::SetWorkpieceVisible(bool visible) {
    if (frame_ && frame_->Model()) frame_->Model()->SetWorkpieceVisible(visible);
}

void Machine3DFramePort::SaveWorkpiece() {
    if (!frame_ || !frame_->Model()) return;
    const QString title = QString::fromStdString(machine3d::translated("Save Workpiece"));
    const QString filter = QString::fromStdString(machine3d::translated("3D Model") + " (*.RWX)");
    const QString file =
        QFileDialog::getSaveFileName(frame_, title, QString::fromStdString(dialogs_.dataFolder), filter);
    // The name is empty when the user cancels, and nothing is written.
    if (!file.isEmpty()) frame_->Model()->SaveWorkpiece(file.toStdString());
}

void Machine3DFramePort::Render() {
    if (frame_ && frame_->Model()) frame_->Model()->Render();
}

void Machine3DFramePort::Initialize() {
    if (frame_ && frame_->Model()) frame_->Model()->Initialize();
}

void Machine3DFramePort::SendToolToOrigin() {
    if (frame_ && frame_->Model()) frame_->Model()->SendToolToOrigin();
}

void Machine3DFramePort::SetTableVisible() {
    if (!frame_ || !frame_->Model()) return;
    // Group 4, the last of the five, holds the table's setting. The model is given the flag before
    // it is told to apply it.
    frame_->Model()->SetTableShown(frame_->Environment()[4].show != 0);
    frame_->Model()->SetTableVisible();
}

// Each call overwrites cells_ from the window, so edits made through the returned reference are
// lost unless SerializeEnvironment(true) runs before the next call. A group with show 1, isPicture
// 0, color 255 and texture "a" becomes {"1", "0", "255", "a"}. With the window gone, the last
// texts remain.
CellTexts& Machine3DFramePort::Cells() {
    if (frame_)
        for (std::size_t g = 0; g < cells_.size(); ++g) {
            const machine3d::EnvironmentGroup& e = frame_->Environment()[g];
            cells_[g] = {std::to_string(e.show), std::to_string(e.isPicture), std::to_string(e.color), e.texture};
        }
    return cells_;
}

void Machine3DFramePort::SerializeEnvironment(bool save) {
    if (!frame_) return;
    // Saving moves the texts into the window's environment first, since that is what the window
    // then stores. Loading leaves cells_ alone; the next Cells() picks up the new values. A text
    // that is no number counts as 0.
    if (save)
        for (std::size_t g = 0; g < cells_.size(); ++g) {
            machine3d::EnvironmentGroup& e = frame_->Environment()[g];
            e.show = std::atoi(cells_[g][0].c_str());
            e.isPicture = std::atoi(cells_[g][1].c_str());
            e.color = std::atoi(cells_[g][2].c_str());
            e.texture = cells_[g][3];
        }
    frame_->SerializeEnvironment(save);
}

// The dialog works on a copy, and the texts change only on OK. The window's environment is not
// touched here, so an accepted change still has to go through SerializeEnvironment(true).
bool Machine3DFramePort::RunCellDialog(const std::string& resourcePath, CellTexts& texts) {
    if (!frame_) return false;
    machine3d::Environment groups;
    for (std::size_t g = 0; g < groups.size(); ++g)
        groups[g] = {std::atoi(texts[g][0].c_str()), std::atoi(texts[g][1].c_str()), std::atoi(texts[g][2].c_str()),
                     texts[g][3]};
    machine3d::CDlgSetupCell dialog(resourcePath, groups, frame_->window());
    if (dialog.exec() != QDialog::Accepted) return false;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const machine3d::EnvironmentGroup& e = dialog.groups[g];
        texts[g] = {std::to_string(e.show), std::to_string(e.isPicture), std::to_string(e.color), e.texture};
    }
    return true;
}

namespace {

// A function-local static is built on first use, so a runner can be installed even while other
// globals are still being initialised.
MachineDialogRunner& machine_dialog_runner() {
    static MachineDialogRunner runner;
    return runner;
}

}  // namespace

// A later call replaces the runner, and an empty one brings back the mill's dialog.
void set_machine_dialog_runner(MachineDialogRunner runner) { machine_dialog_runner() = std::move(runner); }

// The edition's own dialog where it installed one (the lathe's), else the
// mill's Setup Machine on the window's model.
bool Machine3DFramePort::RunMachineDialog() {
    if (!frame_ || !frame_->Model()) return false;
    // An installed runner gets just the parent and the model; the model folder and the replay
    // callback in dialogs_ serve the mill's dialog below.
    if (const MachineDialogRunner& runner = machine_dialog_runner()) return runner(frame_->window(), *frame_->Model());
    // The mill's dialog needs a mill: for another kind of model the cast gives null, and the
    // result is the same as for a cancelled dialog.
    auto* mill = dynamic_cast<machine3d::CVirtualMill*>(frame_->Model());
    if (!mill) return false;
    machine3d::CDlgSetupMachine dialog(*mill, dialogs_.modelIndex, dialogs_.modelFolder, 0, frame_->window());
    // Set before exec(), which does not return until the dialog is closed.
    dialog.onAccepted = dialogs_.replayVerification;
    return dialog.exec() == QDialog::Accepted;
}
