#pragma once
// The machine information view: four rows showing the tool and its
// diameter, feed, spindle speed, pass, work coordinate system, block and
// parts; the part and total times of the run; and three program lines around
// the one being executed. A state display active in every mode: it is told
// what changed (on the update thread) and repaints only the cells concerned
// (on the user-interface thread, through queued calls).

#include <QColor>
#include <QFont>
#include <array>
#include <atomic>
#include <functional>
#include <string>
#include <utility>

#include "control/panels/docking/dock_float.h"
#include "control/panels/docking/wnd_list_view.h"
#include "control/panels/machine_info/machine_info_text.h"
#include "control/panels/observers/info_display.h"

class CInfoManager;
class QHelpEvent;
class QMenu;

class CMachineInfoView : public CWndListView, public CInfoDisplay {
    Q_OBJECT
public:
    explicit CMachineInfoView(QWidget* parent = nullptr);
    ~CMachineInfoView() override;

    void SetObservers(CInfoManager* observers) { observers_ = observers; }
    void SetContext(ControlContext* ctx) { ctx_ = ctx; }

    int Attach(ControlContext* ctx, int mode) override;
    int Detach(ControlContext* ctx, int mode) override;
    void OnToolChanged(int tool) override;
    void OnPassChanged(int pass, int inSubprogram, int reserved) override;
    void OnBlockChanged(int line, int lineCount) override;
    void OnPartsChanged(int parts) override;
    void OnFeedChanged(double feed, int rapid) override;
    void OnSpindleChanged(double speed) override;
    void OnCoordSysChanged(int system) override;
    void OnRefresh(ControlContext* ctx) override;

    // On the user-interface thread.
    void SetCell(int cell, const std::string& text);
    std::string Cell(int cell) const { return cells_[cell]; }
    std::string Label(int cell) const { return labels_[cell]; }
    std::string TimeText() const { return timeText_; }
    // The three program lines as the next paint shows them.
    std::array<std::string, 3> ProgramLines();
    int CellRepaints(int cell) const { return cellRepaints_[cell]; }
    QRect CellRect(int cell) const;
    // The label and the value box of a cell.
    std::pair<QRect, QRect> CellBoxes(int cell) const;
    const QFont& RowFont() const { return font_; }
    // The row font, made smaller when `text` is too wide for `box`.
    QFont FittedFont(const QRect& box, const QString& text) const;

    // The command whose prompt and tool tip explain what lies at `point`,
    // and the area it covers.
    unsigned ToolHitTest(const QPoint& point, QRect* toolRect = nullptr) const;
    // The right-button menu; its items go to the main window. The caller owns it.
    QMenu* MakeContextMenu();
    // Where the menu's commands go; the top-level window when not set.
    QObject* commandTarget = nullptr;

protected:
    void PaintStart(QPainter& p) override;
    void DrawRow(QPainter& p, const QRect& rect, int row) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Post(std::function<void()> work);
    void PostCell(int cell, std::string text);
    void FetchProgramLines();
    void DrawCells(QPainter& p, const QRect& rect, int firstCell);
    void DrawFitted(QPainter& p, const QRect& box, const QString& text);
    bool ShowToolTip(QHelpEvent* help);
    void SendCommand(unsigned command);
    void DrawProgramLines(QPainter& p, const QRect& rect);
    bool Running() const;

    std::atomic<ControlContext*> ctx_{nullptr};
    CInfoManager* observers_ = nullptr;
    std::atomic<int> lastSecond_{-1};
    std::array<std::string, kInfoCells> labels_;
    std::array<std::string, kInfoCells> cells_;
    std::array<int, kInfoCells> cellRepaints_{};
    std::string timeText_;
    std::array<std::string, 3> lines_;
    std::array<int, 3> wanted_{-1, -1, -1};
    std::array<int, 3> fetched_{-1, -1, -1};
    std::string rapidText_, workText_, partTimeText_, totalTimeText_;
    QFont font_;
    int fontHeight_ = 0;
};

class CMachineInfoBar : public CDockFloat {
    Q_OBJECT
public:
    explicit CMachineInfoBar(QMainWindow* frame) : CDockFloat(frame) {}
    int CreateView(ControlContext* ctx, CInfoManager* observers);
    CMachineInfoView* View() const { return view_; }

private:
    CMachineInfoView* view_ = nullptr;
};
