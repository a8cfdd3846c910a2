#pragma once
// Bitmaps by resource number: the pictures of buttons, knobs and panels.
//
// The program's resource layer installs a loader; single pictures may also be
// registered directly (tests, demo programs, pictures drawn by code). A
// registered picture wins over the loader.

#include <QImage>
#include <functional>

namespace ui {

using BitmapLoader = std::function<QImage(int id)>;

void set_bitmap_loader(BitmapLoader loader);
void register_bitmap(int id, const QImage& image);
void unregister_bitmaps();

// The picture of `id`; a null image when there is none.
QImage load_bitmap(int id);

}  // namespace ui
