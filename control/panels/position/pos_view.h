#pragma once
// The absolute position readout: one large fixed-pitch line per axis (axis
// letter, value, unit). It owns the position update thread; the thread
// formats the texts and hands them over through queued calls, and the
// readout repaints only the characters that changed.

#include <QFont>
#include <array>
#include <memory>
#include <string>

#include "control/panels/docking/dock_float.h"
#include "control/panels/docking/wnd_list_view.h"
#include "control/panels/position/pos_texts.h"
#include "control/panels/common/frame_command_ids.h"
#include "control/panels/position/update_thread.h"

struct ControlContext;
class CInfoManager;
class CPosViewClient;
class CWndPosAll;

inline constexpr unsigned IDS_ABSOLUTE_POSITION = 2198;  // "Absolute Position"
inline constexpr unsigned IDS_ACTUAL_POSITION = 2279;    // "Actual Position"

// The display format of a machine: its axes, and the rotary axis in degrees.
PosDisplayFormat pos_display_format(const ControlContext* ctx, int width);
// The "PosDispWidth" setting of section "Settings", clamped to 10..15.
int read_pos_display_width();

class CWndPosView : public CWndListView {
    Q_OBJECT
public:
    CWndPosView(ControlContext* ctx, int textWidth, QWidget* parent = nullptr);
    ~CWndPosView() override;

    struct ThreadParts {
        CInfoManager* observers = nullptr;
        CWndPosAll* table = nullptr;
        std::function<void()> idleRefresh;
        std::function<void()> machine3d;
    };
    // Subscribes to the position server and starts the update thread.
    int StartUpdateThread(const ThreadParts& parts);
    // 1 when the thread finished within 5000 ms.
    int StopUpdateThread();
    bool ThreadRunning() const { return thread_.Running(); }
    CPosViewClient* Client() const { return client_; }

    // On the user-interface thread: the rows the update thread formatted.
    void ApplyReadout(const ReadoutUpdate& update);
    std::string RowText(int axis) const;
    int TextWidth() const { return width_; }
    // The rectangle of one character of the readout.
    QRect CharRect(int axis, int index) const;

protected:
    void PaintStart(QPainter& p) override;
    void DrawRow(QPainter& p, const QRect& rect, int row) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void MakeFont();

    ControlContext* ctx_;
    int width_;
    std::array<std::string, kPosAxes> rows_;
    QFont font_;
    int fontHeight_ = -1;
    int charWidth_ = 8;
    CPosViewClient* client_ = nullptr;  // owned by the position server once subscribed
    PositionUpdateThread thread_;
};

// The bar hosting the readout.
class CWndPos : public CDockFloat {
    Q_OBJECT
public:
    explicit CWndPos(QMainWindow* frame) : CDockFloat(frame) {}
    int CreateView(ControlContext* ctx, const CWndPosView::ThreadParts& parts);
    CWndPosView* View() const { return view_; }

private:
    CWndPosView* view_ = nullptr;
};
