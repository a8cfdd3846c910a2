// The installed set-up dialog factory and the handle table exports.

#include "Turnkit/server/setup_runner.h"

#include "Turnkit/drawing/picture_painting.h"
#include "Turnkit/server/draw_module.h"
#include "Turnkit/server/handle_table.h"
#include "Turnkit/server/library_obj.h"
#include "Turnkit/server/tool_obj.h"
#include "control/kernel/core/geometry.h"
#include "Turnkit/turnkit_api.h"

namespace turnkit {

namespace {

// Null until a program installs a factory, and installing null takes it out again.
SetupDialogFactory& factory_slot() {
    static SetupDialogFactory factory = nullptr;
    return factory;
}

}  // namespace

std::unique_ptr<SetupDialog> make_setup_dialog() {
    // One copy of the pointer serves both the test and the call. The null result is what tells the
    // set-up that no dialog is installed.
    const SetupDialogFactory factory = factory_slot();
    return factory ? factory() : nullptr;
}

}  // namespace turnkit

namespace {

// The cast gives null for a null pointer and for an ITToolLibrary implemented by another class, so
// one test in each export covers both cases.
turnkit::CTToolLibrary* server_library(turnkit::ITToolLibrary* library) {
    return dynamic_cast<turnkit::CTToolLibrary*>(library);
}
turnkit::CTTool* server_tool(turnkit::ITTool* tool) { return dynamic_cast<turnkit::CTTool*>(tool); }

}  // namespace

using turnkit::HandleKind;
using turnkit::handles;

extern "C" {

std::int32_t TurnkitRegisterImage(QImage* image) { return handles().add_target(HandleKind::Image, image); }

// A painter is tested before it gets an id, and 0 stands for refusal. An image gets its id
// untested and is checked when DrawTool uses it.
std::int32_t TurnkitRegisterPainter(QPainter* painter) {
    return turnkit::target_is_paintable(painter, turnkit::PaintTarget::Painter)
               ? handles().add_target(HandleKind::Painter, painter)
               : 0;
}

bool TurnkitReleaseTarget(std::int32_t id) { return handles().release_target(id); }

const turnkit::Curve* TurnkitCurve(std::int32_t id) { return handles().curve(id); }

const double* TurnkitPoints(std::int32_t id, std::int32_t* count) {
    const auto* points = handles().points(id);
    // The count is written even for an unknown id, so the caller never reads a stale one.
    if (count) *count = points ? static_cast<std::int32_t>(points->size()) : 0;
    if (!points || points->empty()) return nullptr;
    // The list is handed out as plain doubles x0, y0, x1, y1, which needs a Vec2 without padding.
    // The count is in points: 3 points are 6 doubles. The pointer leads into the stored list, so
    // copy the values before FreeToolPoints.
    static_assert(sizeof(Vec2) == 2 * sizeof(double));
    return &points->front().x;
}

void TurnkitSetSetupDialogFactory(turnkit::SetupDialogFactory factory) { turnkit::factory_slot() = factory; }

bool TurnkitGetMaterials(turnkit::ITToolLibrary* library, std::vector<turnkit::MaterialEntry>* materials) {
    turnkit::CTToolLibrary* own = server_library(library);
    if (!own || !materials) return false;
    // Earlier entries are dropped only once both arguments are accepted; a refused call leaves the
    // caller's list as it was.
    materials->clear();
    for (const turnkit::Material& m : own->material_records()) materials->push_back({m.name, m.category, m.factor});
    return true;
}

bool TurnkitSetMaterials(turnkit::ITToolLibrary* library, const std::vector<turnkit::MaterialEntry>* materials) {
    turnkit::CTToolLibrary* own = server_library(library);
    if (!own || !materials) return false;
    // The new records are built in full before the library gets them, so the library is handed one
    // complete list.
    std::vector<turnkit::Material> records;
    for (const turnkit::MaterialEntry& m : *materials) records.push_back({m.name, m.category, m.factor});
    own->set_material_records(records);
    return true;
}

bool TurnkitGetToolSize(turnkit::ITTool* tool, double* size) {
    turnkit::CTTool* own = server_tool(tool);
    if (!own || !size) return false;
    *size = own->record().size;
    return true;
}

bool TurnkitSetToolSize(turnkit::ITTool* tool, double size) {
    turnkit::CTTool* own = server_tool(tool);
    if (!own) return false;
    // The rule is applied on the way in, so TurnkitGetToolSize returns the ruled size, which need
    // not be the number given here.
    own->record().size = turnkit::apply_size_rule(size);
    return true;
}

bool TurnkitSetToolBackside(turnkit::ITTool* tool, std::int32_t backside) {
    turnkit::CTTool* own = server_tool(tool);
    if (!own) return false;
    // The flag is stored as 0 or 1 whatever the caller's idea of true: -1 becomes 1.
    own->record().backside = backside != 0 ? 1 : 0;
    return true;
}

bool TurnkitSetToolMaterial(turnkit::ITTool* tool, const char* material) {
    turnkit::CTTool* own = server_tool(tool);
    if (!own || !material) return false;
    own->record().material = material;
    return true;
}

double TurnkitTolerance() { return geo_tolerance(); }
}
