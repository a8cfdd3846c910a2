#pragma once
// The frame's pictures, drawn by the program itself: the icon, the two
// frame backgrounds, the two start-up pictures, the toolbar images and the
// first input and output symbols. Each keeps the resource number its users
// load it by, so that real artwork can take its place (a bitmap loader or a
// registered picture) without a change to them.

#include <QImage>

namespace panels {

// The machine the icon, backgrounds and start-up pictures show: the mill
// edition's or the lathe edition's.
enum class MachinePicture { mill, lathe };

// Registers every picture that no loader or registration provides yet.
void register_frame_bitmaps(MachinePicture machine = MachinePicture::mill);

QImage draw_app_icon(MachinePicture machine = MachinePicture::mill);
QImage draw_frame_background(bool motionEdition, MachinePicture machine = MachinePicture::mill);
QImage draw_splash_picture(bool motionEdition, MachinePicture machine = MachinePicture::mill);
// A strip of `count` square images of `size` pixels: the Standard toolbar's
// (802) or the ATC Control toolbar's (856).
QImage draw_standard_toolbar_strip();
QImage draw_atc_toolbar_strip();
// Symbol strips of the input (249) and output (161) caches on light grey
// (0xC0C0C0), the colour the caches take for transparent.
QImage draw_symbol_strip(bool outputs);

// Image index in the Standard toolbar strip of each command drawn there.
inline constexpr int kStandardToolbarImages = 33;
inline constexpr int kStandardToolbarImageSize = 24;
inline constexpr int kAtcToolbarImages = 8;
inline constexpr int kAtcToolbarImageSize = 22;
inline constexpr int kSymbolImageSize = 22;

}  // namespace panels
