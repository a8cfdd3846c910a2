#pragma once
// A picture from the program's resources together with its colour table.
//
// Panel backgrounds were drawn for 256-colour displays and carry their own
// palette; the picture keeps its colour table so that callers can still ask
// for it, while drawing needs no palette on today's displays.

#include <QImage>
#include <QList>
#include <QRgb>

class QPainter;
class QRect;

class DibResource {
public:
    // 0 when a picture is loaded already or `resourceId` names none.
    int Load(int resourceId);
    // 0 when nothing was loaded.
    int Free();

    bool IsLoaded() const { return !image_.isNull(); }
    // The colour table of a picture of at most 8 bits per pixel; null for
    // the others (and when nothing is loaded).
    const QList<QRgb>* GetPalette() const;
    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    // -1 when nothing is loaded.
    int BitCount() const;
    int ColourCount() const;
    const QImage& Image() const { return image_; }

    // Copies `source` of the picture to `destination`: one to one when both
    // have the same size, stretched otherwise. Nothing when not loaded.
    void Draw(QPainter& painter, const QRect& destination, const QRect& source) const;

private:
    QImage image_;
    QList<QRgb> palette_;
};
