/*
 * Finds the server's exported functions by name at run time and forwards the dialogs' calls to
 * them. The first call of any wrapper runs the lookup, and its outcome is kept for the rest of the
 * run, so the server's class has to be registered before then. Each wrapper tests its own pointer
 * and falls back to a neutral result when that is null.
 */
#include "Turnkit/ui/server_exports.h"

#include <string>

#include "Turnkit/class_ids.h"
#include "Turnkit/turnkit_api.h"
#include "platform/com/class_registry.h"
#include "platform/dynlib/dynamic_library.h"

namespace turnkit_ui {

namespace {

// decltype takes the types from the declarations in turnkit_api.h without referring to the
// functions themselves, so no link to the server arises.
struct Exports {
    decltype(&TurnkitRegisterPainter) registerPainter = nullptr;
    decltype(&TurnkitReleaseTarget) releaseTarget = nullptr;
    decltype(&TurnkitCurve) curve = nullptr;
    decltype(&TurnkitSetSetupDialogFactory) setFactory = nullptr;
    decltype(&TurnkitGetMaterials) getMaterials = nullptr;
    decltype(&TurnkitSetMaterials) setMaterials = nullptr;
    decltype(&TurnkitGetToolSize) getSize = nullptr;
    decltype(&TurnkitSetToolSize) setSize = nullptr;
    decltype(&TurnkitSetToolBackside) setBackside = nullptr;
    decltype(&TurnkitSetToolMaterial) setMaterial = nullptr;
    decltype(&TurnkitTolerance) tolerance = nullptr;
};

// Both early returns hand back a table of null pointers, which turns every wrapper into its
// fallback.
Exports look_up() {
    Exports e;
    const auto registration =
        platform::com::class_registry().find(platform::com::Guid::from(turnkit::kClsidTToolLibrary));
    if (!registration) return e;
    // Kept loaded for the whole run, as the registry keeps the server.
    static platform::DynamicLibrary server = platform::DynamicLibrary::load(registration->library);
    if (!server) return e;
    // The compiler checks the pointer types but not these strings, so an export that is renamed
    // has to be renamed here as well.
    e.registerPainter = server.find_symbol<decltype(e.registerPainter)>("TurnkitRegisterPainter");
    e.releaseTarget = server.find_symbol<decltype(e.releaseTarget)>("TurnkitReleaseTarget");
    e.curve = server.find_symbol<decltype(e.curve)>("TurnkitCurve");
    e.setFactory = server.find_symbol<decltype(e.setFactory)>("TurnkitSetSetupDialogFactory");
    e.getMaterials = server.find_symbol<decltype(e.getMaterials)>("TurnkitGetMaterials");
    e.setMaterials = server.find_symbol<decltype(e.setMaterials)>("TurnkitSetMaterials");
    e.getSize = server.find_symbol<decltype(e.getSize)>("TurnkitGetToolSize");
    e.setSize = server.find_symbol<decltype(e.setSize)>("TurnkitSetToolSize");
    e.setBackside = server.find_symbol<decltype(e.setBackside)>("TurnkitSetToolBackside");
    e.setMaterial = server.find_symbol<decltype(e.setMaterial)>("TurnkitSetToolMaterial");
    e.tolerance = server.find_symbol<decltype(e.tolerance)>("TurnkitTolerance");
    return e;
}

const Exports& exports() {
    // Initialised once, even with several threads calling. A lookup that failed is not tried
    // again.
    static const Exports e = look_up();
    return e;
}

}  // namespace

// A result of 0 means that there is no context; draw_server_tool then draws nothing and has
// nothing to release.
std::int32_t register_painter(QPainter* painter) {
    return exports().registerPainter ? exports().registerPainter(painter) : 0;
}

void release_target(std::int32_t id) {
    if (exports().releaseTarget) exports().releaseTarget(id);
}

const turnkit::Curve* curve_of(std::int32_t id) { return exports().curve ? exports().curve(id) : nullptr; }

void install_setup_factory(turnkit::SetupDialogFactory factory) {
    if (exports().setFactory) exports().setFactory(factory);
}

bool library_materials(turnkit::ITToolLibrary* library, std::vector<turnkit::MaterialEntry>* materials) {
    // Cleared before the call, so that without the server the caller gets an empty list and not
    // what the vector held before.
    if (materials) materials->clear();
    return exports().getMaterials && exports().getMaterials(library, materials);
}

bool set_library_materials(turnkit::ITToolLibrary* library, const std::vector<turnkit::MaterialEntry>& materials) {
    return exports().setMaterials && exports().setMaterials(library, &materials);
}

// Without the export `size` is left unwritten, so a caller has to check the result or set a
// default first.
bool tool_size(turnkit::ITTool* tool, double* size) { return exports().getSize && exports().getSize(tool, size); }

bool set_tool_size(turnkit::ITTool* tool, double size) { return exports().setSize && exports().setSize(tool, size); }

bool set_tool_backside(turnkit::ITTool* tool, bool backside) {
    return exports().setBackside && exports().setBackside(tool, backside ? 1 : 0);
}

bool set_tool_material(turnkit::ITTool* tool, const std::string& material) {
    return exports().setMaterial && exports().setMaterial(tool, material.c_str());
}

// With the fallback of 0, CListTools::ComputeScale skips its repaint only when the scale is
// exactly unchanged.
double server_tolerance() { return exports().tolerance ? exports().tolerance() : 0.0; }

}  // namespace turnkit_ui
