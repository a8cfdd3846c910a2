/*
 * A button that paints a sample insert of the chosen tool type. ShowType redefines the one sample
 * tool the button holds and asks for a repaint; paintEvent then draws the frame and the sample at
 * a scale worked out from its outline. Both check the sample first, as it may not have been
 * created.
 */
#include "Turnkit/ui/btn_tool_preview.h"

#include <QPainter>
#include <algorithm>

#include "Turnkit/curves/curve.h"
#include "Turnkit/ui/server_exports.h"
#include "Turnkit/ui/list_tools.h"
#include "platform/com/class_registry.h"

namespace turnkit_ui {

namespace {

// Indexed by tool type, 0 to 6; BitmapOf clamps to that range.
constexpr int kBitmaps[7] = {135, 146, 147, 148, 149, 155, 156};

// A typical insert of each type, for the picture.
void define_sample(turnkit::ITTool& tool, int type) {
    // Type 0 and types out of range stop after this, leaving the sample undefined.
    tool.UndefineTool();
    if (type <= 0 || type > 6) return;
    tool.DefineTool(static_cast<std::int16_t>(type), "", "", 1, 1, 0, 1);
    switch (type) {
    case 1: tool.DefineDiamond(0.031, 55.0); break;
    case 2: tool.DefineTriangle(0.031, 60.0, 60.0); break;
    case 3: tool.DefineButton(0.25); break;
    case 4: tool.DefineGroove(0.01, 0.125); break;
    case 5: tool.DefineThread(0.125); break;
    default: tool.DefineTrace(); break;
    }
}

double fitting_scale(turnkit::ITTool& tool, const QRect& rect) {
    std::int32_t id = 0;
    double scale = 1.0;
    if (tool.CreateToolPolyline(0, &id) != platform::com::S_OK || id == 0) return scale;
    if (const turnkit::Curve* outline = curve_of(id)) {
        const double w = turnkit::box_width(outline->box), h = turnkit::box_height(outline->box);
        // The tighter side decides, with a fifth left free: a 0.5 by 0.5 outline in 100 by 50
        // pixels gives 100 * 0.8 = 80 pixels per unit.
        if (w > 0 && h > 0) scale = std::min(rect.width() / w, rect.height() / h) * 0.8;
    }
    // Comes after the box has been read, as the curve is looked up through this id.
    tool.FreeToolPolyline(id);
    return scale;
}

}  // namespace

CBtnToolPreview::CBtnToolPreview(QWidget* parent) : QPushButton(parent) {
    platform::com::create_instance(platform::com::Guid::from(turnkit::kClsidTTool), &sample_);
}

int CBtnToolPreview::BitmapOf(int type) { return kBitmaps[std::clamp(type, 0, 6)]; }

void CBtnToolPreview::ShowType(int type) {
    type_ = std::clamp(type, 0, 6);
    if (sample_) define_sample(*sample_, type_);
    update();
}

void CBtnToolPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect r = rect();
    painter.fillRect(r, Qt::white);
    // A sunken frame: shadow at the top and left, highlight at the bottom and right.
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
    // The inset keeps the drawing off the frame lines.
    const QRect inside = r.adjusted(2, 2, -2, -2);
    if (sample_ && type_ != 0) draw_server_tool(painter, *sample_, inside, fitting_scale(*sample_, inside));
}

}  // namespace turnkit_ui
