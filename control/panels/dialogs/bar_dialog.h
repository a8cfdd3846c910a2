#pragma once
// A strip along one edge of the main window (the message bar at the top,
// the machine status strip at the bottom). The main window hands each strip
// what is left of its client area; the strip takes its height (or width)
// from it, never more than it was made with. A hidden strip takes nothing.
// Escape closes the strip.

#include <QDialog>

enum BarAlignment : int { BAR_NONE = 0, BAR_LEFT = 1, BAR_TOP = 2, BAR_RIGHT = 3, BAR_BOTTOM = 4 };

class CBarDialog : public QDialog {
    Q_OBJECT
public:
    explicit CBarDialog(int templateId, QWidget* parent = nullptr);

    // Takes the alignment and records the strip's size as made. Returns 1.
    int Create(int alignment);
    int Alignment() const { return alignment_; }
    QSize RecordedSize() const { return recorded_; }
    // The strip then deletes itself when it is closed.
    void SetDeleteOnDestroy(bool on) { setAttribute(Qt::WA_DeleteOnClose, on); }

    // Places the strip in `remaining` and takes its room out of it.
    void LayoutInto(QRect& remaining);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int templateId_;
    int alignment_ = BAR_NONE;
    QSize recorded_;
};

// The rectangle a strip of `recorded` size and `alignment` takes from
// `remaining`, which loses it. Null for no alignment.
QRect take_bar_room(QRect& remaining, QSize recorded, int alignment);
