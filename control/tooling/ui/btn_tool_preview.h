#pragma once
// A button that shows one picture in a sunken frame: the tool library
// dialog's picture of the selected tool type.

#include <QAbstractButton>
#include <QPixmap>

class CBtnToolPreview : public QAbstractButton {
    Q_OBJECT
public:
    explicit CBtnToolPreview(QWidget* parent = nullptr);
    // Takes the picture and sizes the button to it plus 4 pixels each way.
    void SetBitmap(int bitmapId);
    // Replaces the picture and repaints.
    void ChangeBitmap(int bitmapId);
    int BitmapId() const { return bitmapId_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int bitmapId_ = 0;
    QPixmap bitmap_;
};
