#pragma once
// A tool's picture, worked out without a painter: the device-pixel strokes
// of its outline and cut-direction arrow in a rectangle, drawn through the
// view every tool picture and point list shares. The drawing module paints
// it, so that the server itself never needs a windowing library.

#include <vector>

#include "Turnkit/curves/view.h"
#include "Turnkit/tools/tool_record.h"

namespace turnkit {

// The pen the outline is drawn with: the window's text colour, not one of
// the palette's.
inline constexpr int kWindowTextPen = -1;
// The palette index of a picture's background (white).
inline constexpr int kPictureBackground = 15;

struct PictureStep {
    enum class Kind { Pen, MoveTo, LineTo, Polyline };
    Kind kind = Kind::MoveTo;
    int pen = 0;               // Pen: a palette index, or kWindowTextPen
    DevicePoint point;         // MoveTo, LineTo
    int first = 0, count = 0;  // Polyline: its run of `points`
};

struct ToolPicture {
    int width = 0, height = 0;  // the rectangle the picture fills with the window colour
    bool error_text = false;    // the tool has no outline: "Error" in place of strokes
    std::vector<PictureStep> steps;
    std::vector<DevicePoint> points;
};

// Below 2 `scale` is a fraction of the rectangle's width per inch; from 2 up
// it is pixels per inch. The view's device rectangle and window follow the
// picture, as later point lists see.
ToolPicture make_tool_picture(const ToolRecord& tool, int width, int height, double scale, View& view);

// The view every tool picture and point list goes through: 400 by 400
// pixels showing the unit square until the first picture changes it.
View& shared_tool_view();

}  // namespace turnkit
