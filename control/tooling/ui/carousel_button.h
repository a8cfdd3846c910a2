#pragma once
// The turret's carousel as a strip of station cells, the current position
// in the middle. A click on a cell makes it current and tells the owner
// (which moves the carousel there); each cell shows the station number or
// the tool it holds.

#include <QWidget>
#include <functional>

class CATC;

class CCarouselButton : public QWidget {
public:
    enum Mode { MODE_STATIONS = 0, MODE_TOOLS = 1 };
    static constexpr int kCellWidth = 22, kCellHeight = 26;

    CCarouselButton(CATC* changer, std::function<void(int position)> picked, QWidget* parent = nullptr);

    int Count() const;
    int Current() const { return current_; }
    // Wraps into 0..n-1; repaints only on a change.
    void SetCurrent(int position);
    void SetMode(int mode);
    int Mode() const { return mode_; }
    // The position cell `k` (from the left) shows.
    int PositionOfCell(int k) const;
    int CellAt(int x) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    QSize sizeHint() const override;

private:
    void Press(int x);

    CATC* changer_;
    std::function<void(int)> picked_;
    int current_ = 0;
    int mode_ = MODE_TOOLS;
    int pressedCell_ = -1;
    bool inside_ = false;
};
