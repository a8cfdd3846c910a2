#pragma once
// A button that shows a colour and lets the operator pick another from a
// small popup well of standard colours (or the full colour dialog).
//
// A choice sets the button's colour, emits colourChosen and sends
// UWM_COLOUR_CHOSEN to the notify target (the parent unless set) with the
// control id and the colour as 0x00BBGGRR.

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <cstdint>

namespace ui {

// 0x00BBGGRR, the order the settings files keep colours in.
std::uint32_t colour_to_colorref(const QColor& colour);
QColor colour_from_colorref(std::uint32_t value);

class ColourWellButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ColourWellButton(QWidget* parent = nullptr);

    QColor colour() const { return colour_; }
    void setColour(const QColor& colour);
    void setNotifyTarget(QObject* target) { target_ = target; }

    // What a pick from the well does (also the popup's path).
    void choose(const QColor& colour);

    // The colours of the popup well.
    static const QList<QColor>& wellColours();

    QSize sizeHint() const override;

signals:
    void colourChosen(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openWell();

    QColor colour_ = Qt::black;
    QPointer<QObject> target_;
};

}  // namespace ui
