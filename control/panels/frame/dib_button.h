#pragma once
// A button that shows one picture from the program's resources, stretched
// over the button when their sizes differ.

#include <QAbstractButton>

#include "control/panels/frame/dib_resource.h"

class CDIBButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CDIBButton(QWidget* parent = nullptr);

    // 1 when the picture was loaded (a button loads one picture only).
    int LoadBitmap(int resourceId);
    const DibResource& Image() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DibResource image_;
};
