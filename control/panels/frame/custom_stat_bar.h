#pragma once
// The main frame's status bar: a row of panes drawn by the bar itself. The
// first pane shows the operator's messages and command prompts; small panes
// show states (homed, keyboard locks, the editor's line, file lock and
// modified marks, the time). Panes have tool tips and some answer a double
// click with a command to the main window.
//
// Each pane is sized by the text of the string with its id; a pane id of 0 is
// a quarter of the screen wide and, as the first pane, stretches over the
// width the others leave.

#include <QStatusBar>
#include <span>
#include <string>
#include <vector>

class CCustomStatBar : public QStatusBar {
    Q_OBJECT
public:
    // Pane styles.
    enum : unsigned {
        SBPS_NORMAL = 0x0000,
        SBPS_NOBORDERS = 0x0100,
        SBPS_POPOUT = 0x0200,
        SBPS_DISABLED = 0x04000000,
        SBPS_STRETCH = 0x08000000,
    };

    // A pane whose tool tip is a string other than its id.
    struct ToolTipPair {
        int paneId;
        unsigned stringId;
    };

    explicit CCustomStatBar(QWidget* parent = nullptr);

    // Sets the panes and keeps the tool-tip pairs. 0 when a pane id other
    // than 0 has no sizing text (the panes are set all the same).
    int SetPanes(std::span<const int> paneIds, std::span<const ToolTipPair> pairs = {});

    int PaneCount() const { return static_cast<int>(panes_.size()); }
    int PaneId(int index) const;
    // The index of the pane with that id, or -1.
    int CommandToIndex(int paneId) const;
    QString PaneText(int index) const;
    void SetPaneText(int index, const QString& text);
    unsigned PaneStyle(int index) const;
    void SetPaneStyle(int index, unsigned style);
    void SetPaneEnabled(int index, bool enabled);
    bool PaneEnabled(int index) const;
    QRect PaneRect(int index) const;

    // The pane id under `point`, or -1.
    int PaneFromPoint(const QPoint& point) const;
    // The tool under `point`: the pane's tool-tip string id when it has a
    // pair, else its own id; -1 outside the panes. `toolRect` receives the
    // pane's rectangle.
    int ToolHitTest(const QPoint& point, QRect* toolRect = nullptr) const;
    // The tip text shown for a tool id (the part after the line break of its
    // string, translated).
    static QString ToolTipText(int toolId);
    // The command a double click on pane `index` sends (0: none).
    static unsigned DoubleClickCommand(int index);
    // What a disabled line-position pane shows.
    static QString EmptyLinePaneText();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    struct Pane {
        int id = 0;
        unsigned style = SBPS_NORMAL;
        int width = 0;  // of the text area
        QString text;
    };

    std::vector<QRect> Layout() const;
    void PaintPane(class QPainter& painter, const Pane& pane, const QRect& rect) const;
    int PaneIndexFromPoint(const QPoint& point) const;

    std::vector<Pane> panes_;
    std::vector<ToolTipPair> pairs_;
};
