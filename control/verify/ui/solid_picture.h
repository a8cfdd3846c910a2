#pragma once
// The solid engine's stock as the window keeps it: a copy taken when the
// engine presents it (under the engine's lock), drawn later without it.

#include <QColor>
#include <QImage>
#include <cstdint>
#include <mutex>
#include <vector>

#include "control/verify/engine/preview_surface.h"

namespace verify {

struct SolidPicture {
    int columns = 0;
    int rows = 0;
    double originX = 0, originY = 0;
    double cell = 1;
    double bottom = 0, top = 0;
    std::vector<float> heights;
    std::vector<uint32_t> colours;
    double firstAngle = 0, secondAngle = 0;

    void CopyFrom(const PreviewStock& stock);
    // The rows the stock names as changed when this holds the same grid,
    // else all of it: a big stock changes a few rows per batch of moves.
    void UpdateFrom(const PreviewStock& stock);
    bool SameGrid(const PreviewStock& stock) const;
};

// A surface the engine can be opened on: keeps the last stock presented.
class SolidSurface {
public:
    SolidSurface();
    PreviewSurface* Surface() { return &surface_; }
    // A copy of the last stock (empty before the first redraw).
    SolidPicture Picture() const;

private:
    static void Present(void* user, const PreviewStock* stock);

    PreviewSurface surface_{};
    mutable std::mutex lock_;
    SolidPicture picture_;
};

// Draws the stock fitted into `image`, turned and tilted by the picture's
// view angles, over `background`.
void render_solid(const SolidPicture& picture, QImage& image, QColor background);

}  // namespace verify
