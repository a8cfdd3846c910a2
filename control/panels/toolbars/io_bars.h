#pragma once
// The tool bars of the machine's inputs and outputs: one button per
// configured input (output) that has a picture, in configuration order.
// Output buttons give the main frame their commands (39000 + n); input
// buttons only show their input's state (39300 + n) and take no clicks.

#include <QPixmap>
#include <functional>

#include "control/panels/toolbars/tool_bar_ex.h"

struct ControlContext;
class QMainWindow;

namespace io_bars {
inline constexpr unsigned kOutputBarId = 59398, kInputBarId = 59399;
inline constexpr unsigned kFirstOutputCommand = 39000, kFirstInputCommand = 39300;
inline constexpr unsigned IDS_INPUTS = 2162, IDS_OUTPUTS = 2163;
inline constexpr int kButtonWidth = 29, kButtonHeight = 26, kImageWidth = 22, kImageHeight = 20;
}  // namespace io_bars

// The picture of a cache index (the frame's input or output bitmap cache).
using IoImageSource = std::function<QPixmap(int index)>;

class CWndIoBar : public CToolBarEx {
    Q_OBJECT
public:
    // Docks the bar at the top of `frame` and fills it; 1, or 0 when there
    // is nothing to show it with.
    int Create(QMainWindow* frame, const ControlContext* ctx, const IoImageSource& images);
    unsigned BarId() const { return barId_; }

protected:
    CWndIoBar(bool inputs, QWidget* parent);

private:
    bool inputs_;
    unsigned barId_;
};

class CWndInputs : public CWndIoBar {
    Q_OBJECT
public:
    explicit CWndInputs(QWidget* parent = nullptr) : CWndIoBar(true, parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class CWndOutputs : public CWndIoBar {
    Q_OBJECT
public:
    explicit CWndOutputs(QWidget* parent = nullptr) : CWndIoBar(false, parent) {}
};
