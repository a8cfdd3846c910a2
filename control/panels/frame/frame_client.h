#pragma once
// The main frame's client area that holds the program windows: white, with
// the edition's picture a little left of and above its centre, where the
// operator windows around it leave it visible.

#include <QMdiArea>

#include "control/panels/frame/dib_resource.h"

class CFrameClient : public QMdiArea {
    Q_OBJECT
public:
    // The picture is that of the edition given (1: the edition with the 3D
    // machine, 0: the base edition).
    explicit CFrameClient(int edition, QWidget* parent = nullptr);

    const DibResource& Background() const { return background_; }
    // Where the picture's top-left corner goes in a client of `clientSize`.
    QPoint BackgroundOrigin(const QSize& clientSize) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    DibResource background_;
};
