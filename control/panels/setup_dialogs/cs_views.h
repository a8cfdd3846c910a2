#pragma once
// The pictures of the coordinate systems dialog: the top view in which the
// user systems are crosshairs the operator drags, the side view of their Z
// levels, and the rulers beside them.

#include <QWidget>
#include <array>

class CDlgSetupCS;

// Machine X/Y to pixels of the top view and back: X runs from -travel
// (left) to +travel, Y from -travel (bottom) to +travel, inside the view
// shrunk by 2 pixels.
struct CsMapping {
    double travelX = 1, travelY = 1;
    double xScale = 1, yScale = 1;  // pixels per internal unit
    int bottom = 0;
    void Set(int width, int height, double tx, double ty);
    int Column(double x) const;
    int Row(double y) const;
    double X(int column) const;
    double Y(int row) const;
};

class CBtnCSXY : public QWidget {
    Q_OBJECT
public:
    static constexpr int kReach = 5;  // pixels within which a press picks a system
    CBtnCSXY(CDlgSetupCS& dialog, QWidget* parent);
    void SetMapping(double travelX, double travelY, double resolution);
    const CsMapping& Mapping() const { return mapping_; }
    bool Dragging() const { return dragging_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void EndDrag();

    CDlgSetupCS& dialog_;
    CsMapping mapping_;
    double resolution_ = 0.1;
    bool dragging_ = false;
    std::array<double, 4> saved_{};
    QPoint pressed_;
};

class CBtnCSZ : public QWidget {
    Q_OBJECT
public:
    CBtnCSZ(CDlgSetupCS& dialog, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CDlgSetupCS& dialog_;
};

class CBtnCSLabel : public QWidget {
    Q_OBJECT
public:
    explicit CBtnCSLabel(QWidget* parent);
    void SetRange(double minimum, double maximum, double tickSpacing, bool vertical);
    double Minimum() const { return minimum_; }
    double Maximum() const { return maximum_; }
    double TickSpacing() const { return tick_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double minimum_ = 0, maximum_ = 1, tick_ = 1;
    bool vertical_ = false;
};
