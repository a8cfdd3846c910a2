#pragma once
// The lathe's drawing viewport: the tool library's viewport with the world
// window, pixel mapping and mirror that the turning picture needs.

#include <QPoint>
#include <QRect>

#include "Turnkit/drawing/viewport.h"

namespace lathe_verify {

using turnkit::Box;

class CTurnViewport : public turnkit::CViewport {
public:
    // An empty size counts as 10 x 10 pixels.
    bool Attach(int width, int height, const Box& world);
    // The device is `width` x `height`, each raised by one when it is 0 or
    // 4; the view is fitted to `world`.
    bool SetDeviceSizeAndWindow(int width, int height, const Box& world);
    bool FitToBox(const Box& world);

    Box WorldBox() const;
    double Width() const;
    double Height() const;
    // About the same centre; a value at or below the geometry tolerance
    // leaves that axis alone.
    void SetWidthHeight(double width, double height);
    QPoint WorldToPixel(double x, double y) const;
    void PixelToWorld(QPoint pixel, double& x, double& y) const;
    // Left and bottom from the first corner, right and top from the second.
    QRect WorldBoxToPixels(const Box& box) const;
    // Maps world points through (x, y) -> (a x + b y + c, d x + e y + f)
    // before the view's own mapping.
    void Compose(double a, double b, double c, double d, double e, double f);
    void SaveMapping();
    void RestoreMapping();
    int DeviceWidth() const { return view() ? view()->width : 0; }
    int DeviceHeight() const { return view() ? view()->height : 0; }

private:
    double saved_[2][4] = {};
};

}  // namespace lathe_verify
