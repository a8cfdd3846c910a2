#pragma once
// The centre-line picture kept in an image between paints: each paint draws
// only the lines the player added since the last one, and at most a slice
// of them, so that a picture of hundreds of thousands of moves grows over a
// few paints and no paint holds the user-interface thread for long.

#include <QImage>
#include <QPainter>
#include <cstddef>
#include <cstdint>

#include "control/verify/centerline_player.h"

namespace verify {

class PictureCache {
public:
    // How long one paint may draw new lines before it leaves the rest to
    // the next paint.
    static constexpr int kPaintBudgetMs = 12;

    // Brings the image of `size` up to the player's picture; true when
    // lines remain to be drawn by a later call.
    bool Update(const CCenterLinePlayer& player, const QSize& size);
    // The image, then the tool marker over it.
    void Paint(QPainter& painter, const QPoint& at) const;
    // Lines of the player's picture that are in the image.
    std::size_t DrawnLines() const { return drawn_; }

private:
    void Restart(const PictureSnapshot& snapshot, const QSize& size);

    QImage image_;
    uint64_t generation_ = 0;
    std::size_t drawn_ = 0;
    bool valid_ = false;
    Marker marker_;
    VerifySetupCLine colours_;
};

}  // namespace verify
