#pragma once
// The views of the 3D machine window. CCNC3DView is the pane the control
// fills and the host window its notifications reach; CCNC3DView2 is one of
// the two extra views, which forwards its mouse, wheel and painting to the
// control. CEmul3D is one of the control-panel emulation's two 3D panes:
// an extra view as well, and what the emulation's 3D tool bar calls.

#include <QPointer>
#include <QWidget>
#include <vector>
#include <functional>
#include <string>

#include "control/emulation/core/emul_3d_tools.h"
#include "sim3d/control/ko3dsim_interfaces.h"

namespace machine3d {

class CCNC3DView : public QWidget {
public:
    explicit CCNC3DView(QWidget* parent = nullptr);
    // Copy-data texts (0x8065) and clicked parts (0x8003) from the control.
    std::function<void(const std::string&)> onNotification;
    std::function<void(int tag, int objectId)> onObjectClicked;
    ko3d::IKo3DSim* control = nullptr;
    // The control's windows, kept the pane's size.
    std::vector<QPointer<QWidget>> filled;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
};

class CCNC3DView2 : public QWidget {
public:
    explicit CCNC3DView2(QWidget* parent = nullptr);
    ko3d::IKo3DSim* control = nullptr;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

    ko3d::Variant Self();

private:
    void Forward(unsigned message, QMouseEvent* e);
    // `left` or `right` by the event's button; nothing for other buttons.
    void ForwardButton(QMouseEvent* e, unsigned left, unsigned right);
};

class CEmul3D : public CCNC3DView2, public emul::Emul3DControl {
public:
    // Hidden until the emulation places it; `name` and `id` are the
    // pane's window name and control id.
    CEmul3D(const char* name, int id, QWidget* parent);
    std::uintptr_t Handle();
    // The pane's own camera to the control, and back.
    void RestoreCameraPos() { camera_.RestoreCameraPos(Handle()); }
    void SaveCameraPos() { camera_.SaveCameraPos(Handle()); }

    short On3DMouseMessage(int message, int keys, int x, int y) override;
    void SetNextClick(short mode) override;
    short Escape() override;
    void On3DVScroll(int code, int position) override;
    void RenderView() override;
    short GetNextClick() override;
    void SetCameraPos(const emul::EmulCamera& camera) override;
    void GetCameraPos(emul::EmulCamera& camera) override;

private:
    emul::EmulCameraKeeper camera_{*this};
};

}  // namespace machine3d
