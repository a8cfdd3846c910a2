/*
 * Fills the hook slots through which the engine and the render windows reach the conveyors, the
 * line, the CIM and the overlays. A paint asks PlanViewOverlays for a list of texts and lines and
 * draws them in list order with the window's own painter. A text command runs through a chain of
 * two handlers, and a changed external id is copied into the conveyor slots. InstallLineHooks sets
 * all this up, services first and hooks after.
 */
#include "sim3d/control/line_hooks.h"

#include <QPainter>
#include <QPainterPath>

#include "sim3d/cim/cim_services.h"
#include "sim3d/control/sim_hooks.h"
#include "sim3d/conveyors/conveyor_services.h"
#include "sim3d/conveyors/conveyor_state.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/line/cim_robots.h"
#include "sim3d/line/line_services.h"
#include "sim3d/objects/object_hooks.h"
#include "sim3d/overlays/cutaway.h"
#include "sim3d/overlays/overlay_plan.h"
#include "sim3d/overlays/overlay_services.h"

namespace ko3d {
namespace {

// Red sits in the lowest byte and blue in the third: 0x00FF8000 gives red 0, green 128, blue 255.
QColor color_of(std::uint32_t colorRef) {
    return QColor(static_cast<int>(colorRef & 0xFF), static_cast<int>((colorRef >> 8) & 0xFF),
                  static_cast<int>((colorRef >> 16) & 0xFF));
}

void paint_text(QPainter& painter, const OverlayItem& item) {
    const QFontMetrics metrics = painter.fontMetrics();
    // Measured in the painter's current font; a centred text 30 wide at x1 100 starts at 85.
    const int width = metrics.horizontalAdvance(QString::fromStdString(item.text));
    // Centred on its baseline point, as the window's text alignment puts it.
    const QPointF at(item.centred ? item.x1 - width / 2.0 : item.x1, item.y1);
    // drawText takes the baseline as y, so the white box starts one ascent above it to cover the
    // glyphs.
    if (item.opaque)
        painter.fillRect(QRectF(at.x(), at.y() - metrics.ascent(), width, metrics.height()), Qt::white);
    painter.setPen(color_of(item.color));
    painter.drawText(at, QString::fromStdString(item.text));
}

void paint_overlays(SimWindowContext& context, CameraView& view, QPainter& painter) {
    const std::vector<OverlayItem> items = PlanViewOverlays(context, view);
    if (items.empty()) return;
    // The painter belongs to the caller, so its pen is put back after the items.
    painter.save();
    for (const OverlayItem& item : items) {
        if (item.kind == OverlayItem::kText) {
            paint_text(painter, item);
            continue;
        }
        painter.setPen(QPen(color_of(item.color), item.penWidth));
        painter.drawLine(QPointF(item.x1, item.y1), QPointF(item.x2, item.y2));
    }
    painter.restore();
}

int line_word(SimWindowContext& context, const CommandArgs& command) {
    // A negative result passes the command on to the cutaway words; zero counts as an answer and
    // ends the search.
    const int result = HandleLineWord(context, command);
    return result >= 0 ? result : HandleCutWord(context, command);
}

// The line and the scene file read a conveyor's ids from its slot; only
// conveyors hold a slot.
void conveyor_external_id(SimWindowContext& context, RwClump object, int extId) {
    // The loop runs through all slots, so each one holding the clump gets the id; an object
    // without a slot changes nothing.
    for (ConveyorSlot& slot : conveyor_state(context).entries) {
        if (slot.clump == object) slot.record.extId = extId;
    }
}

}  // namespace

void InstallLineHooks() {
    InstallConveyorServices();
    InstallLineServices();
    InstallCimServices();
    InstallOverlayServices();
    object_hooks().externalIdChanged = conveyor_external_id;
    SimHooks& hooks = sim_hooks();
    hooks.stepProductionDevices = [](SimWindowContext& context) {
        // Stepped into a local first, so that || cannot skip either step: palettes and CIM both
        // advance on every call, and the result is true if either reports a change.
        const bool palettes = StepCimPalettes(context) != 0;
        return StepCim(context) != 0 || palettes;
    };
    hooks.drawOverlays = paint_overlays;
    engine().lineWord = line_word;
}

}  // namespace ko3d
