#pragma once
// Panel indicators drawn by hand: a horizontal gauge and a label with its own
// border and colours.

#include <QColor>
#include <QLabel>
#include <QWidget>

// A bar that fills from the left in proportion to position / range.
class CDXNGauge : public QWidget {
    Q_OBJECT
public:
    explicit CDXNGauge(QWidget* parent = nullptr);

    // Clamps to 0..range; repaints only when the position changed.
    virtual void SetPos(int position);
    int Pos() const { return position_; }
    void SetRange(int range);
    int Range() const { return range_; }
    // An invalid background colour means the button face.
    void SetColors(const QColor& bar, const QColor& background = QColor());

    // Filled pixels of an inner width (rounded; nothing for an empty range).
    int FilledWidth(int innerWidth) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int range_ = 100;
    int position_ = 0;
    QColor bar_{0, 0, 255};
    QColor background_;
};

enum CustomLabelStyle : unsigned {
    CLS_FRAME = 0x1,         // a black frame
    CLS_SUNKEN = 0x2,        // shadow top-left, highlight bottom-right
    CLS_RAISED = 0x4,        // highlight top-left, shadow bottom-right (wins over the others)
    CLS_WINDOW_BACK = 0x10,  // window colour behind the text (else button face)
    CLS_CENTER = 0x200,
    CLS_RIGHT = 0x300,
    CLS_OWN_COLOURS = 0x1000,  // use the label's own colours where they are set
};

class CCustomLabel : public QLabel {
    Q_OBJECT
public:
    explicit CCustomLabel(QWidget* parent = nullptr);

    // Gives the label its id and style. Returns 1.
    int SubclassDlgItem(int id, unsigned style);
    void SetStyleFlags(unsigned style);
    unsigned StyleFlags() const { return style_; }
    // Invalid colours keep the standard ones.
    void SetColors(const QColor& background, const QColor& text);

    QColor BackgroundColour() const;
    QColor TextColour() const;
    Qt::Alignment TextAlignment() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    unsigned style_ = 0;
    QColor background_;
    QColor text_;
};
