#pragma once
// Button pictures of the tool bars: one bitmap per list, cut into buttons of
// one width, its key colour (the bottom-left pixel) transparent.

#include <QImage>
#include <QPixmap>
#include <vector>

class CToolBarEx;

// The pictures of `bitmap` cut into images `buttonWidth` wide (as many as
// fit), the key colour masked out.
std::vector<QPixmap> cut_toolbar_images(const QImage& bitmap, int buttonWidth);

// Loads the normal, hot and disabled bitmaps (0: that list stays unset) and
// hands their lists to the bar; 1, or 0 at the first that fails.
int set_toolbar_image_lists(CToolBarEx* bar, int buttonWidth, int normalId, int hotId, int disabledId);
