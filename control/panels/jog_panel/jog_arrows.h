#pragma once
// Pictures of the jog arrows, drawn rather than loaded: an arrow pointing
// the way the axis moves, with the axis letter beside it.

#include <QImage>

enum class ArrowWay { Up, Down, Left, Right };

// A picture of the button size of the jog arrows (CJogBtn::kImageSize).
QImage jog_arrow_image(ArrowWay way, char axisLetter);

struct ControlContext;

// The picture of the arrow that jogs at `position` of the machine's jog key
// table: X left and right, the other axes up and down, with the letter of
// the position's first axis (an empty picture for a position without axes).
QImage jog_arrow_for_position(const ControlContext* ctx, int position);
