#pragma once
// Keeps a floating window where the operator can reach it: a window dragged
// (or restored) past an edge of the screens is brought back so that at
// least its title stays grabbable.

#include <QRect>
#include <filesystem>

// [Settings] FloatbarOverlap of the application profile: how far (pixels) a
// window may leave the screen before it is brought back. Default 20, values
// of 5 or less become 5. Read from the first profile asked about, once per
// process.
// How far a floating bar may overlap the screen edge, unless the settings say.
inline constexpr int kDefaultFloatbarOverlap = 20;
int floatbar_overlap(const std::filesystem::path& profile);
int clamp_floatbar_overlap(int value);

// Moves `rect` (never resizes it) back onto `screen`; 1 when it moved.
// Vertically a top at or below the bottom minus the margin brings the bottom
// to the screen's bottom, a top above the screen's top (less the margin,
// unless `strictTop`) brings the top to the screen's top. Horizontally the
// same with the left edge against the right, and the right edge against the
// left.
int keep_rect_on_screen(QRect& rect, const QRect& screen, int margin, bool strictTop);

// The same on the virtual screen spanning all monitors.
int keep_on_virtual_screen(QRect& rect, bool strictTop, int margin);
