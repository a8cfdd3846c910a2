#pragma once
// The views of the 3D machine window. CCNC3DView is the pane the control
// fills and the host window its notifications reach; CCNC3DView2 is one of
// the two extra views, which forwards its mouse, wheel and painting to the
// control.

#include <QPointer>
#include <QWidget>
#include <vector>
#include <functional>
#include <string>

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

private:
    void Forward(unsigned message, QMouseEvent* e);
    ko3d::Variant Self();
};

}  // namespace machine3d
