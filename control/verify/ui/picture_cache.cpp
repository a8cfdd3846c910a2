/*
 * Keeps the centre-line picture as an image, so a repaint draws just the lines added since the
 * last one. Update pulls lines from the player in slices until it has them all or its time budget
 * is spent, and returns true when another call is needed; Paint then copies the image and lays the
 * tool marker on top.
 */
#include "control/verify/ui/picture_cache.h"

#include <QElapsedTimer>
#include <QPen>

#include "control/verify/ui/picture_render.h"

namespace verify {
namespace {

// Lines taken from the player at a time: one copy under its lock each.
constexpr std::size_t kLinesPerSlice = 8192;

bool same_colours(const VerifySetupCLine& a, const VerifySetupCLine& b) {
    return a.bkColor == b.bkColor && a.linearColor == b.linearColor && a.rapidColor == b.rapidColor &&
           a.stockColor == b.stockColor && a.toolColor == b.toolColor;
}

}  // namespace

void PictureCache::Restart(const PictureSnapshot& snapshot, const QSize& size) {
    if (image_.size() != size) image_ = QImage(size, QImage::Format_RGB32);
    image_.fill(colour_of(snapshot.colours.bkColor));
    generation_ = snapshot.generation;
    colours_ = snapshot.colours;
    drawn_ = 0;
}

bool PictureCache::Update(const CCenterLinePlayer& player, const QSize& size) {
    if (size.isEmpty()) return false;
    QElapsedTimer clock;
    clock.start();
    PictureSnapshot s = player.Snapshot(generation_, drawn_, kLinesPerSlice);
    // A new picture (the player opened again), another size or other
    // colours: the image starts again from the background.
    if (s.generation != generation_ || image_.size() != size || !same_colours(s.colours, colours_)) {
        Restart(s, size);
        // The first snapshot began at the old drawn count, so its lines would leave out the start
        // of the new picture.
        s = player.Snapshot(generation_, 0, kLinesPerSlice);
    }
    valid_ = s.valid;
    marker_ = s.marker;
    if (!valid_) return false;
    QPainter p(&image_);
    // No pen is set yet, so the first line has to choose one.
    int pen = -1;
    for (;;) {
        for (const PixelLine& line : s.lines) {
            if (line.pen != pen) {
                pen = line.pen;
                QPen qpen(pen_colour(colours_, line.pen), 0);
                if (line.pen == PEN_RAPID) qpen.setStyle(Qt::DashLine);
                p.setPen(qpen);
            }
            p.drawLine(line.from.x, line.from.y, line.to.x, line.to.y);
        }
        drawn_ += s.lines.size();
        // With 20000 lines the slices are 8192, 8192 and 3616. An empty slice also ends the loop,
        // which otherwise could not advance.
        if (drawn_ >= s.total || s.lines.empty()) return false;
        // Tested after a slice is drawn, so even a slow call makes progress.
        if (clock.elapsed() >= kPaintBudgetMs) return true;
        s = player.Snapshot(generation_, drawn_, kLinesPerSlice);
        // Opened again meanwhile: the next paint starts the new picture.
        if (s.generation != generation_) return true;
        marker_ = s.marker;
    }
}

void PictureCache::Paint(QPainter& painter, const QPoint& at) const {
    if (image_.isNull()) return;
    painter.drawImage(at, image_);
    // The marker never enters the image, so it can move without lines being redrawn beneath it.
    if (!valid_ || !marker_.shown) return;
    painter.setPen(QPen(colour_of(colours_.toolColor), 0));
    painter.drawLine(at.x() + marker_.tip.x, at.y() + marker_.tip.y, at.x() + marker_.top.x, at.y() + marker_.top.y);
}

}  // namespace verify
