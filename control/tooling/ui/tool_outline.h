#pragma once
// Tool pictures: the side outline of one tool, drawn with the painter's pen,
// and the tool-type pictures of the tool library dialog. The tool record
// itself stays free of the window system, so its outline lives here.

#include <QPixmap>
#include <QRect>

#include "control/tooling/tool.h"

class QPainter;

// The outline of `tool` hanging from the top of `rect`, centred, `scale`
// pixels per inch, `extraHeight` inches added to its height. Coordinates are
// truncated to whole pixels.
void DrawOutline(QPainter& painter, const CTool& tool, const QRect& rect, double scale, double extraHeight);

// The tool-type pictures by bitmap id: 177 Undefined, 172 End Mill, 173 Ball
// Nose Mill, 174 Bull Nose Mill, 175 Drill, 176 Tapered End Mill.
enum ToolPictureId : int {
    IDB_TOOL_END = 172,
    IDB_TOOL_BALL = 173,
    IDB_TOOL_BULL = 174,
    IDB_TOOL_DRILL = 175,
    IDB_TOOL_TAPERED = 176,
    IDB_TOOL_UNDEFINED = 177,
};
// The picture of a tool type (0..5); types outside show the undefined one.
int tool_picture_id(int type);
// The picture of that id, drawn by our own code; a null pixmap for other ids.
QPixmap tool_picture(int bitmapId);
