/*
 * Holds one loaded picture and its colour table. Load refuses to replace a picture, so Free has to
 * come first; Draw and the colour queries test IsLoaded, which is simply whether the image is
 * non-null.
 */
#include "control/panels/frame/dib_resource.h"

#include <QPainter>

#include "ui/resources/bitmap_registry.h"

int DibResource::Load(int resourceId) {
    if (IsLoaded()) return 0;
    QImage image = ui::load_bitmap(resourceId);
    // A failed load leaves the object empty, so Load may be tried again.
    if (image.isNull()) return 0;
    image_ = std::move(image);
    palette_ = image_.depth() <= 8 ? image_.colorTable() : QList<QRgb>();
    return 1;
}

int DibResource::Free() {
    if (!IsLoaded()) return 0;
    image_ = QImage();
    palette_.clear();
    return 1;
}

const QList<QRgb>* DibResource::GetPalette() const { return IsLoaded() && image_.depth() <= 8 ? &palette_ : nullptr; }

int DibResource::BitCount() const { return IsLoaded() ? image_.depth() : -1; }

int DibResource::ColourCount() const {
    if (!IsLoaded()) return -1;
    if (image_.depth() <= 8 && !palette_.isEmpty()) return static_cast<int>(palette_.size());
    // A 32-bit picture holds 24 bits of colour; its fourth byte is no colour.
    const int colourBits = image_.depth() > 24 ? 24 : image_.depth();
    // 16 bits give 65536 colours; 24 and 32 bits both give 16777216.
    return 1 << colourBits;
}

void DibResource::Draw(QPainter& painter, const QRect& destination, const QRect& source) const {
    if (!IsLoaded()) return;
    if (destination.size() == source.size())
        painter.drawImage(destination.topLeft(), image_, source);
    else
        painter.drawImage(destination, image_, source);
}
