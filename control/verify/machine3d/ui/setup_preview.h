#pragma once
// The preview of Setup Machine: a second 3D control on "SETUP.3DC" in a
// host window that never erases itself. It shows the table with the
// fixture, the stock on its spacer and the table-mounted changer as the
// dialog's working copy has them (the stock is never cuttable here).

#include <QPointer>
#include <QWidget>
#include <vector>
#include <memory>
#include <string>

#include "control/verify/machine3d/machine_setup.h"
#include "sim3d/control/ko3dsim_interfaces.h"

namespace machine3d {

// C3DWnd: the preview control's host; clicked parts go to `onClicked`.
class C3DWnd : public QWidget {
public:
    explicit C3DWnd(QWidget* parent);
    std::function<void(int tag, int id)> onClicked;
    std::vector<QPointer<QWidget>> filled;  // the control's windows
    void Fill();

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override {}
    // The control's windows fill the host.
    void resizeEvent(QResizeEvent*) override;
};

class SetupPreview {
public:
    ~SetupPreview();
    // Empty on success, else the failure text ("Fail to create 3D", "Fail
    // to init 3D").
    std::string Create(QWidget* area, const std::string& sceneFile, const std::string& machineName);
    void Rebuild(CVirtualMill& model, const MachineSetup& setup, bool fixture, bool stock, bool changer);
    void Render();
    void DefaultCamera(int modelIndex);
    void ToggleClick(short mode);
    short NextClick();
    void EscapeAll();
    // The tag of the part hit at (x, y) and its parents' tags upwards.
    std::vector<int> PickedTags(int x, int y);
    C3DWnd* Host() const { return host_; }
    RwClump Table() const { return table_; }

private:
    void Remove(RwClump& clump);

    C3DWnd* host_ = nullptr;
    std::shared_ptr<platform::com::IDispatch> dispatch_;
    std::shared_ptr<ko3d::IKo3DSim> control_;
    RwClump table_ = 0, fixture_ = 0, stock_ = 0, spacer_ = 0, changer_ = 0;
};

}  // namespace machine3d
